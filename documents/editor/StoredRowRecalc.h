#pragma once
// A row of a stored document worked out again as the document editor's row
// engine works it out, for the utilities that change a row outside the
// editor (a new VAT code, a new contribution percentage): whatever a later
// save in the editor or a documents run reads back then agrees with it.

#include <optional>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// Works out row `numRiga` of document (esercizio, numero) inside the
// caller's transaction from what it stores (quantity, price, discounts, VAT
// rate; a price including VAT where the header says so), the other rows as
// they stand. With `contributionPercent` the row is a contribution: quantity
// 1 and the price the editor gives that percentage of the fee rows above it.
// Writes the row's price, net price, amounts, converted amounts and
// withholding; the header's totals are left to RecalcDocTotals. False when
// the document or the row is not there; database errors are thrown.
bool RecalcStoredRow(const DocumentContext& context, int esercizio, long long numero, long long numRiga,
                     std::optional<Decimal8> contributionPercent);

}  // namespace velmarp::documents
