#pragma once
// Readings of price-list rows shared by the price look-ups. A list may hold
// several rows of one service that differ by their start date dt1; the price
// valid on a date is the row with the latest dt1 not after that date (dates
// compared as days), and, where undated rows count, an undated row after all
// the dated ones.

#include <QDate>
#include <QString>
#include <optional>

#include "core/FixedDecimal.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

struct PriceListRow {
    Decimal8 Prezzo, sc1, sc2;
    long long IDRec = 0;
};

enum class UndatedRows { Count, Ignore };

// The row of the list and item valid on the date.
std::optional<PriceListRow> PriceListRowAt(db::Connection& connection, const QString& codLis, const QString& codArt,
                                           const QDate& date, UndatedRows undated);

// The list's first row of the item, whatever its dates (in row order).
std::optional<PriceListRow> FirstPriceListRow(db::Connection& connection, const QString& codLis,
                                              const QString& codArt);

// "C." followed by the client code.
QString ClientPriceListCode(const QString& codCli);

}  // namespace velmarp::documents
