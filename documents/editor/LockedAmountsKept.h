#pragma once
// A stored document whose amounts are locked (its due dates paid or changed
// since they were made: the editor shows "IMPORTI NON MODIFICABILI") is
// saved keeping its totals, VAT summary and due dates as they stand, so its
// rows are saved only where they ask the same money: a row with an amount is
// neither deleted, changed nor added. A row of no amount (a description)
// may come and go.

#include <QString>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

// A row's amounts, in the document's currency.
struct RowAmounts {
    Money taxable, total;
};

// A stored row with an amount: its number, its article and description, its amounts.
struct LockedRow {
    long long numRiga = 0;
    QString label;
    RowAmounts amounts;
};

// The rows with an amount of (esercizio, numero), in their order.
std::vector<LockedRow> ReadLockedRows(db::Connection& connection, int esercizio, long long numero);

// The refusal of the rows about to be saved (`saved`, their amounts in
// order, rows of no amount included) when they do not ask, a cent apart at
// most, what the rows stored ask: naming the first stored row they do not
// keep, else the first row they add wherever it stands; empty when they do.
QString LockedAmountsRefusal(const std::vector<LockedRow>& stored, const std::vector<RowAmounts>& saved);

}  // namespace velmarp::documents
