/*
 * Scales fixed-point amounts by a percentage through one shared helper, which the public functions
 * call with or without the added 100.
 */
#include "catalogue/PriceMath.h"

#include "text/RoundValue.h"

namespace velmarp::registries {

namespace {

// a × (100 + p) / 100 in the places of a.
template <int Places>
FixedDecimal<Places> timesHundredPlus(FixedDecimal<Places> a, Decimal8 p, bool plusHundred) {
    const Decimal8 factor = plusHundred ? Decimal8::fromInt(100) + p : p;
    // The product needs 128 bits: 10 raised by 5 % is 1,000,000,000 × 10,500,000,000 units,
    // already beyond 64 bits. Dividing by 100 and the factor's scale gives 1,050,000,000 units, or
    // 10.5.
    const __int128 product = __int128(a.units()) * factor.units();
    return FixedDecimal<Places>::fromUnits(
        fixed_detail::divideRounded(product, __int128(100) * Decimal8::scale, Rounding::HalfUp));
}

}  // namespace

Decimal8 VatInclusivePrice(Decimal8 price, Decimal8 rate) { return timesHundredPlus(price, rate, true); }

Decimal8 RaisedPrice(Decimal8 price, Decimal8 percent, int decimals) {
    return RoundValue(timesHundredPlus(price, percent, true), decimals, 0);
}

Money PercentOfAmount(Money amount, Decimal8 percent) { return timesHundredPlus(amount, percent, false); }

}  // namespace velmarp::registries
