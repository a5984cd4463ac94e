#pragma once
// The catalogue's services read, saved and deleted. A save is one
// transaction over the service row, the client prices edited with it and
// the "C." list headers they need: a failure leaves none of them. Inside it
// the single C.P.A. service is checked again (two workstations cannot both
// add one), and a price row that vanished since it was shown (its client
// saved from the client window) refuses the save with nothing written. A
// price row that changes nothing is not written again.

#include <QString>
#include <optional>
#include <vector>

#include "core/Value.h"
#include "tables/CodedItems.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

// Service types (TipoZaru).
inline constexpr int ServiceFee = 0;
inline constexpr int ServiceExpense = 1;
inline constexpr int ServiceCpa = 2;

// One client's price of the service: a Listini row of an active own-list
// client (several for a client with dated rows), or an empty row (idRec 0)
// for a client with none.
struct ServicePriceRow {
    long long idRec = 0;
    QString list;    // "C." and the client code
    QString client;  // cmclcodcli
    QString name;    // cmclragsoc
    Value recurrence;  // Null when empty; 0 is "(nessuna)"
    Value price;
    Value quantity;
    Value start;  // dt1
    Value end;    // dt2
    // Price, quantity and periodicity all empty: the stored row goes.
    bool isEmpty() const { return price.isBlank() && quantity.isBlank() && recurrence.isBlank(); }
};

// The rows of the active clients (Stato exactly 0) with an own list, in
// client order; a client's dated rows by start date, then IDRec.
std::vector<ServicePriceRow> ReadServicePrices(db::Connection& company, const QString& service);

// Another service of type C.P.A. than `code`, the first by code; nothing when none.
std::optional<QString> OtherCpaService(db::Connection& company, const QString& code);

struct ServiceSave {
    QString code;
    int type = ServiceFee;
    bool isNew = true;
    ItemFill fill;  // writes the window's bound columns into the row
    std::vector<ServicePriceRow> prices;
    QString currency;  // of a new list header
    // Whether the save may write the clients' price lists: a price row that
    // changes one refuses the whole save when it may not.
    bool mayWriteClientPrices = true;
};

enum class ServiceSaveResult {
    Saved, Failed, SecondCpa, PriceRowGone, TakenMeanwhile, GoneMeanwhile, ClientPricesRefused
};
struct ServiceSaveOutcome {
    ServiceSaveResult result = ServiceSaveResult::Failed;
    // The C.P.A. service already there, the client whose price row vanished
    // or whose price list the save may not write.
    QString other;
};

// Failed: the error was shown under "Salvataggio Servizio" and everything rolled back.
ServiceSaveOutcome SaveService(db::Connection& company, const ServiceSave& save, const QString& userName);

// The message refusing the delete of a service; empty when nothing names it.
// Without `mayWriteClientPrices` a service some client has its own price for
// is refused whole (kSaveRefused): its prices would go with it.
QString ServiceDeleteRefusal(db::Connection& company, const QString& code, bool mayWriteClientPrices);
// Deletes the service, its price-list rows and its stock balances in one
// transaction; false (shown under "Eliminazione servizio") when it failed.
bool DeleteService(db::Connection& company, const QString& code);

}  // namespace velmarp::registries
