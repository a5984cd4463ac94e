/*
 * Splits a fee into the part subject to withholding and the amount withheld, using 128-bit
 * intermediates and a range check before going back to 64 bits.
 */
#include "core/Withholding.h"

#include <algorithm>

namespace velmarp {

namespace {

using Wide = __int128;

Wide floorDivide(Wide n, Wide d) {  // d > 0
    Wide q = n / d;
    // Built-in division truncates toward zero, so a negative inexact quotient needs one less: -7 /
    // 2 gives -3, corrected to -4.
    if (n % d != 0 && n < 0) q -= 1;
    return q;
}

// amount × percent / 100 at `decimals` places, a half toward plus infinity.
Money percentOf(Money amount, Decimal8 percent, int decimals) {
    decimals = std::clamp(decimals, 0, Money::places);
    const Wide step = fixed_detail::pow10(Money::places - decimals);
    const Wide den = Wide(Decimal8::scale) * 100 * step;  // in units of the result's last place
    // Floor of the quotient plus one half: 10% of 0.25 at two decimals is 2.5 cents, giving 0.03,
    // while -0.25 gives -0.02.
    const Wide q = floorDivide(2 * Wide(amount.units()) * percent.units() + den, 2 * den);
    const Wide units = q * step;
    if (units > Wide(INT64_MAX) || units < Wide(INT64_MIN)) fixed_detail::throwOverflow();
    return Money::fromUnits(int64_t(units));
}

}  // namespace

FeeWithholding WithholdingOn(Money fee, Decimal8 ratePercent, Decimal8 notSubjectPercent, int decimals) {
    FeeWithholding w;
    w.subject = fee - percentOf(fee, notSubjectPercent, decimals);
    // Works on the already rounded subject part: a fee of 1000 with 22% not subject leaves 780,
    // and 20% of that is 156.
    w.amount = percentOf(w.subject, ratePercent, decimals);
    return w;
}

Decimal8 WithheldPercentOfFee(Decimal8 ratePercent, Decimal8 notSubjectPercent) {
    const Wide hundred = Wide(Decimal8::scale) * 100;
    const Wide product = Wide(ratePercent.units()) * (hundred - notSubjectPercent.units());
    const Wide units = floorDivide(2 * product + hundred, 2 * hundred);
    if (units > Wide(INT64_MAX) || units < Wide(INT64_MIN)) fixed_detail::throwOverflow();
    return Decimal8::fromUnits(int64_t(units));
}

}  // namespace velmarp
