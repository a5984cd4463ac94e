#pragma once
// Raising the clients' own price lists ("C." and the client code) by a
// percentage, rounded to a number of decimals, optionally for one service
// only. The rows are counted by the same selection the update writes, and
// the update is one transaction: a failure leaves every price as it was, so
// running it again after a failure raises each price once.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/FixedDecimal.h"

namespace velmarp::db {
class Connection;
class Recordset;
}

namespace velmarp::registries {

struct PriceListUpdate {
    QStringList clients;  // the ticked clients' codes
    Decimal8 percent;
    int decimals = 2;
    QString service;  // empty: every service
};

// The active clients (Stato 0) in code order, as the update grid shows them:
// codcli, ragsoc, tipologia ("code - description"), cmcllistinoadhoc,
// vocilistino (rows of the own list) and lastupdate (their latest Time).
db::Recordset OpenPriceListClients(db::Connection& company);

// How the percentage is shown, in its field and in the question before the
// update: "2.125" typed reads as 2.125,00, "2,125" as 2,125.
inline const QString kUpdatePercentFormat = QStringLiteral("#,0.00######");

// The percentage typed: a number not below -100; the decimals: a whole number 0 to 8.
std::optional<Decimal8> ParseUpdatePercent(const QString& text);
std::optional<int> ParseUpdateDecimals(const QString& text);

// The own-list rows the update would change, and the lists holding them.
long long CountPriceListRows(db::Connection& company, const PriceListUpdate& update);
struct PriceListChanges {
    long long lists = 0;
    long long rows = 0;
};
PriceListChanges CountPriceListChanges(db::Connection& company, const PriceListUpdate& update);

// The question before the update: the percentage as it was read, whether it
// raises or lowers the prices, the lists and the rows it changes
// ("Aumentare del 2.125,00 % i prezzi di 3 listini?", the advice of a backup,
// "Voci di listino da aggiornare: 12").
QString PriceListUpdateQuestion(Decimal8 percent, long long lists, long long rows);
// The rows changed; nothing when it failed (shown under "Salvataggio dati", rolled back).
std::optional<long long> UpdatePriceLists(db::Connection& company, const PriceListUpdate& update,
                                          const QString& userName);

}  // namespace velmarp::registries
