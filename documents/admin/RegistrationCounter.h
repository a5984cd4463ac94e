#pragma once
// The registration counters a user may set by hand for the current fiscal
// year: documents ('MVMG'), bank-receipt presentation lists ('RIBA') and
// cheques and other titles ('ASS'), each a Contatori row holding the next
// number to hand out.

#include <QString>
#include <optional>

#include "records/DocumentContext.h"

namespace velmarp::documents {

struct RegistrationCounterKind {
    int mode;             // 0, 3, 4
    QString commandKey;   // "magazzino\numerazione" ...
    QString quale;        // CTQuale
    QString descrizione;  // CTDescrizione written
    QString caption;      // the window's caption
    QString warningEnding;
};

// The kind of a window mode; nullptr for a mode that has none.
const RegistrationCounterKind* RegistrationCounterOfMode(int mode);
// The kind a command key opens (letter case ignored); nullptr when none.
const RegistrationCounterKind* RegistrationCounterOfKey(const QString& key);

// The stored next number, nullopt when the year has no row of that kind.
std::optional<long long> ReadRegistrationCounter(db::Connection& connection, int esercizio, const QString& quale);

// Refuses a number below 1 ("Il numero di registrazione deve essere
// necessariamente maggiore di 0!") or one the next registration would push
// beyond HighestStoredNumber; for the
// documents' counter asks before a number at or below one already
// registered; then writes the row (adding it when missing) under its lock in
// one transaction. True when written.
bool SaveRegistrationCounter(const DocumentContext& context, const RegistrationCounterKind& kind, int esercizio,
                             long long number);

}  // namespace velmarp::documents
