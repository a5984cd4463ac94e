#pragma once
// One balance row of SaldiMagazzino (fiscal year, warehouse, item) and the
// change a movement makes to it.

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"
#include "types/DocumentType.h"

namespace velmarp::documents {

// What moves one item: quantity and value in stock units (signed), and for
// an applied movement (+1) its date and unit price for the last prices.
struct ItemMovement {
    QString deposito;
    QString codArt;
    Decimal8 quantity;
    Decimal8 value;
    int segno = 0;
    QDateTime date;
    Decimal8 unitPrice;  // c_Prz
};

// Adds the movement to the item's balance row of the context's current
// fiscal year, creating the row when missing, by the causal's signs and
// flags. Runs inside the caller's transaction; errors reach the caller.
void MoveItemBalance(const DocumentContext& context, const CausaleMagazzino& causal, const ItemMovement& movement);

// The average cost of the item's balance in the current year and warehouse;
// 0 when there is no row.
Decimal8 BalanceAverageCost(const DocumentContext& context, const QString& deposito, const QString& codArt);

// cApplication.ArticoloGetSaldi.
struct StockAvailability {
    Decimal8 onHand;     // EsistenzaQTA + GiacInizialeQTA
    Decimal8 committed;  // ImpegnatoQTA
    Decimal8 available;  // onHand − committed
    Decimal8 onOrder;    // OrdinatoQTA
};

// The balance of the item in the warehouse for the fiscal year (the
// context's current one when none is given); all 0 without a row.
StockAvailability ArticoloGetSaldi(const DocumentContext& context, const QString& codArt, const QString& codDep,
                                   std::optional<int> esercizio = std::nullopt);

}  // namespace velmarp::documents
