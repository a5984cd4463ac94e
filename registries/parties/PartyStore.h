#pragma once
// The other parties (administrators A, contacts X, operators O) of the table
// Anagrafiche, each saved with its bank accounts in one transaction. An
// administrator or an operator is its type and code; a contact is its row
// identifier, since several contacts may share a code.

#include <QString>
#include <optional>
#include <vector>

#include "clients/ClientStore.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

// "Amministratori", "Contatti", "Operatori"; empty for any other type.
QString PartyTypeName(const QString& type);

struct PartySave {
    QString type;
    QString code;
    // The key of the row shown, whatever its value (older versions stored
    // some parties with key 0); none for a new party.
    std::optional<long long> idRec;
    ItemFill fill;        // writes the window's bound columns (with the audit stamp)
    Value state;          // Stato
    int visitDay = 0;
    std::vector<ClientBankRow> banks;  // grid order
};

enum class PartySaveResult { Saved, Failed, TakenMeanwhile, GoneMeanwhile };

// The row identifier written goes into `idRec` when saved. Failed: the error
// was shown under "Salvataggio anagrafica" and everything rolled back.
PartySaveResult SaveParty(db::Connection& company, const PartySave& save, const QString& userName,
                          long long* idRec = nullptr);

// The warning refusing the delete of a party; empty when nothing names it.
QString PartyDeleteRefusal(db::Connection& company, const QString& type, const QString& code);
// Deletes, in one transaction: a contact's row (by identifier), with its
// bank and extension rows when no other contact has its code; an
// administrator's or operator's rows with its bank and extension rows.
bool DeleteParty(db::Connection& company, const QString& type, const QString& code, long long idRec);

}  // namespace velmarp::registries
