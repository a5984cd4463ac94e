#pragma once
// The catalogue's price arithmetic, exact in the fixed-point types: the
// VAT-inclusive price, a price raised by a percentage and rounded, a
// percentage of an amount.

#include "core/FixedDecimal.h"

namespace velmarp::registries {

// price × (1 + rate / 100), exact to 8 decimals (half up beyond).
Decimal8 VatInclusivePrice(Decimal8 price, Decimal8 rate);
// price × (1 + percent / 100) rounded to `decimals` places half up (RoundValue mode 0).
Decimal8 RaisedPrice(Decimal8 price, Decimal8 percent, int decimals);
// amount × percent / 100 in ten-thousandths, half up.
Money PercentOfAmount(Money amount, Decimal8 percent);

}  // namespace velmarp::registries
