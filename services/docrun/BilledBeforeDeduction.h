#pragma once
// The line "(Acconti già versati)" of a documents run: it deducts from a fee
// note's row taken by the run what documents made from the note billed of it
// before, beyond the quantity already taken.

#include "core/FixedDecimal.h"
#include "docrun/DocRunArrays.h"

namespace velmarp::services {

// What `quantity` of the row `l` takes is worth, priced as the run prices
// the quantity it takes, in the note's own currency.
Money WorthOfQuantity(const DocSource& s, const DocLine& l, Decimal8 quantity, int decimals);

// The deduction of `billed` (in the note's currency) from the row `whole` takes.
DocLine BilledBeforeDeduction(const DocSource& s, const DocLine& whole, Money billed);

// The deduction `l` lowered to `worth`, what the taking of its row bills now,
// when it deducts more: a row taken in part never asks less than nothing, and
// what it leaves is deducted by the later takings of the row.
DocLine DeductionWithin(const DocSource& s, const DocLine& l, Money worth);

}  // namespace velmarp::services
