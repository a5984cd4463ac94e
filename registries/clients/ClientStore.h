#pragma once
// A client with its bank accounts and its own price list ("C." + code) read,
// written and deleted as one record. A save is one transaction over the
// client row, its banks and its price rows; it never recreates a client that
// another workstation deleted since it was loaded, never overwrites one that
// another workstation changed, and never writes a new client over a code
// taken meanwhile. A delete refuses clients that accounting, documents or
// services name and removes the client with everything that is only its own.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/Value.h"
#include "tables/CodedItems.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

struct ClientBankRow {
    QString bank;  // CodBanca
    QString iban;
    QString cin;
    QString account;  // CC
    QString swift;
    bool operator==(const ClientBankRow&) const = default;
};

struct ClientPriceRow {
    QString service;  // CodArt
    Value price;      // Prezzo
    Value quantity;   // Qta
    int recurrence = 0;
    Value start;  // dt1
    Value end;    // dt2
    bool operator==(const ClientPriceRow&) const = default;
};

// What was read of a stored client: its row (every column), its banks in
// the order written and every row of its own list in IDRec order.
struct StoredClient {
    ItemValues row;
    std::vector<ClientBankRow> banks;
    std::vector<ClientPriceRow> ownList;
    bool operator==(const StoredClient&) const = default;
};

std::optional<StoredClient> ReadClient(db::Connection& company, const QString& code);
// The own-list rows the window shows: those whose service is still in the
// catalogue, with the service's description.
struct ShownPriceRow {
    ClientPriceRow row;
    QString description;
};
std::vector<ShownPriceRow> ReadShownPriceList(db::Connection& company, const QString& code);
// The same rows as a recordset whose columns are named as the price grid's
// keys (codart, descrizione, ricorrenza with 0 read as Null, prezzo, qta, dt1, dt2).
db::Recordset OpenShownPriceList(db::Connection& company, const QString& code);
// The bank rows the window shows, with the bank's description (" - " and
// its branch), ABI and CAB.
struct ShownBankRow {
    ClientBankRow row;
    QString description;
    QString abi;
    QString cab;
};
std::vector<ShownBankRow> ReadShownBanks(db::Connection& company, const QString& code,
                                         const QString& partyType = QStringLiteral("C"));
// Replaces a party's bank rows (type C, A, X, O) by the grid's, in grid
// order; rows without a bank are dropped; the first grid row is the default.
void WritePartyBanks(db::Connection& company, const QString& partyType, const QString& code,
                     const std::vector<ClientBankRow>& banks, const QString& userName);

struct ClientSave {
    QString code;
    ItemFill fill;      // writes the window's bound columns into the row (with the audit stamp's user)
    ItemValues values;  // further columns
    Value state;        // Stato; an unknown stored value is given back as it was
    int visitDay = 0;
    std::vector<ClientBankRow> banks;     // grid order; rows without a bank are dropped
    std::vector<ClientPriceRow> ownList;  // grid order; rows without a service are dropped
    // The client as read when it was loaded; nothing for a new client.
    std::optional<StoredClient> loaded;
};

enum class ClientSaveResult { Saved, Failed, Vetoed, TakenMeanwhile, ChangedMeanwhile, GoneMeanwhile };

// Inside the transaction after every write: false rolls the save back (a
// linked window, an extension's veto); it may not prompt.
using InsideSave = std::function<bool(const QString& code)>;

// Failed: the error was shown under "Salvataggio anagrafica" and everything rolled back.
ClientSaveResult SaveClient(db::Connection& company, const ClientSave& save, const QString& userName,
                            const InsideSave& inside = {});

// The warning refusing the delete of a client; empty when nothing names it.
QString ClientDeleteRefusal(db::Connection& company, const QString& code);
// Deletes the client, its balances, banks, own list with its header, its
// client destinations and its extension rows in one transaction.
bool DeleteClient(db::Connection& company, const QString& code);

}  // namespace velmarp::registries
