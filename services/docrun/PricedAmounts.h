#pragma once
// What a quantity of a source row bills when a documents run takes it at the
// row's net price: the taxable, tax and total of the row it writes.

#include "core/FixedDecimal.h"

namespace velmarp::services {

struct PricedAmounts {
    Money totImp, totIva, totRiga;
};

// Quantity × net price × the two incidental factors, half up to the
// currency's decimals, is the taxable; with prices including VAT it is the
// row's total, whose taxable comes back out of it as the editor takes it.
PricedAmounts AmountsOfPrice(Decimal8 quantity, Decimal8 netPrice, Decimal8 scInc1, Decimal8 scInc2, Decimal8 vatRate,
                             int decimals, bool vatInclusive);

}  // namespace velmarp::services
