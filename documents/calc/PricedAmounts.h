#pragma once
// What a quantity of a source row bills when a documents run takes it at the
// row's net price: the taxable, tax and total of the row it writes; what the
// quantity already taken of a row under review was worth, when the rest of
// the row is billed.

#include "core/FixedDecimal.h"

namespace velmarp::documents {

struct PricedAmounts {
    Money totImp, totIva, totRiga;
};

// Quantity × net price × the two incidental factors, half up to the
// currency's decimals, is the taxable; with prices including VAT it is the
// row's total, whose taxable comes back out of it as the editor takes it.
PricedAmounts AmountsOfPrice(Decimal8 quantity, Decimal8 netPrice, Decimal8 scInc1, Decimal8 scInc2, Decimal8 vatRate,
                             int decimals, bool vatInclusive);

}  // namespace velmarp::documents
