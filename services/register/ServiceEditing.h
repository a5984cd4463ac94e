#pragma once
// One service of the register as the editor holds it, and what the editor
// does with it: reads it, turns worked hours into a quantity, saves it (with
// the party's own price list when the price changed) and deletes it.

#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::services {

struct ServiceRecord {
    long long id = 0;  // 0: a new service
    QString tipo = QStringLiteral("C");
    QString codice;
    QDateTime data;
    QString codArt, des, um, codIva, note, riferimento;
    QTime hrInizio, hrFine;  // invalid: not given
    Decimal8 qta, prz, aliquota;
    QString ricorrenzaTipo = QStringLiteral("d");
    int ricorrenzaNumero = 0;
    QDate dtFine;
    int stato = 0;
    int tipoZaru = 0;
    bool sospeso = false;
    long long idParent = 0;
    int rifEsercizio = 0;
    long long rifNumero = 0, rifNumRiga = 0;
};

// The stored row; nothing when there is none.
std::optional<ServiceRecord> LoadService(db::Connection& connection, long long id);

// The quantity of the hours worked from `from` to `to` on one day (1.75 for
// 08:30 to 10:15); nothing when either time is invalid or `to` is earlier.
std::optional<Decimal8> HoursQuantity(const QTime& from, const QTime& to);

// Whether a unit counts as hours ("HR", whatever the case).
bool IsHourUnit(const QString& unit);

enum class ServiceSaveResult { Saved, Stale, Failed };

struct ServiceSave {
    ServiceRecord record;
    // The row as the editor loaded it (for a stored service): the save is
    // refused when its state or billing link changed since.
    std::optional<ServiceRecord> loaded;
    // Write the unit price into the party's own price list (the user agreed).
    bool updatePriceList = false;
};

inline const QString kStaleServiceMessage =
    QStringLiteral("Il servizio è stato modificato da un'altra postazione: ricaricarlo.");

// Writes the service and, when asked, its price into the party's own list
// ("C." or "F." + code), in one transaction: the list row changed is the one
// valid on the service date (one is added when there is none). A service
// with a catalogue code takes the catalogue's kind. Answers the saved ID in
// `savedId`. Failures are shown under "Salvataggio servizio"; a stale row is
// left for the caller to tell.
ServiceSaveResult SaveService(const documents::DocumentContext& context, const ServiceSave& save,
                              long long* savedId = nullptr);

// Deletes the service in one transaction; false when it failed (shown under
// "Eliminazione servizio").
bool DeleteService(const documents::DocumentContext& context, long long id);

}  // namespace velmarp::services
