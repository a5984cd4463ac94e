/*
 * Computes discounts, VAT shares, products and quotients of amounts in 128-bit integers, so no
 * binary fraction enters a result. Prices are first lifted to units of 10^-12, where the discounts
 * are applied, while the other amount functions pass an exact numerator and denominator to
 * roundRatio. That helper scales to the wanted decimals, rounds and returns Money. Values come
 * back to 64 bits through narrow, which raises an overflow instead of wrapping.
 */
#include "calc/AmountMath.h"

#include <QString>
#include <algorithm>
#include <stdexcept>

namespace velmarp::documents {

namespace {

using Wide = __int128;
constexpr int WidePlaces = 12;  // intermediate values in units of 10^-12
constexpr int64_t Hundred8 = 100LL * Decimal8::scale;

Wide pow10w(int n) {
    Wide r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// n / d (d > 0): floor, ceiling or half even.
enum class WideRounding { Floor, Ceiling, HalfEven };
// The truncated quotient is first turned into a floor, so negative values follow the same rules:
// -7 / 2 gives -3 remainder -1, then -4 remainder 1. Half even keeps -4, the even neighbour of
// -3.5, and Ceiling gives -3.
Wide divideWide(Wide n, Wide d, WideRounding mode) {
    Wide q = n / d, r = n % d;
    if (r != 0 && n < 0) { q -= 1; r += d; }  // floor, 0 <= r < d
    switch (mode) {
    case WideRounding::Floor: return q;
    case WideRounding::Ceiling: return r != 0 ? q + 1 : q;
    case WideRounding::HalfEven:
        if (2 * r > d || (2 * r == d && (q % 2 != 0))) return q + 1;
        return q;
    }
    return q;
}

int64_t narrow(Wide v) {
    if (v > Wide(INT64_MAX) || v < Wide(INT64_MIN)) fixed_detail::throwOverflow();
    return int64_t(v);
}

// value × (100 − percent) / 100 at the wide scale, half even.
Wide applyDiscount(Wide value, Decimal8 percent) {
    if (percent.isZero()) return value;
    return divideWide(value * (Hundred8 - percent.units()), Hundred8, WideRounding::HalfEven);
}

// num / den (den > 0) as money at `decimals` places, rounded by the mode.
Money roundRatio(Wide num, Wide den, int decimals, AmountRounding mode) {
    decimals = std::clamp(decimals, 0, Money::places);
    // A negative divisor from DivideAmount arrives here. The sign moves to the numerator because
    // divideWide corrects its floor only for a negative n.
    if (den < 0) { num = -num; den = -den; }
    const Wide scaled = num * pow10w(decimals);
    // Up: the ceiling; half up: floor(x + 1/2), a half going toward plus infinity.
    const Wide q = mode == AmountRounding::Up ? divideWide(scaled, den, WideRounding::Ceiling)
                                              : divideWide(2 * scaled + den, 2 * den, WideRounding::Floor);
    // The quotient counts units of the last kept decimal; with 2 decimals, 103 is multiplied by
    // 100 to become 1.03 in Money's four places.
    return Money::fromUnits(narrow(q)).timesInt(fixed_detail::pow10(Money::places - decimals));
}

Wide netPriceWide(Decimal8 price, std::initializer_list<Decimal8> priceDiscounts, Decimal8 valueDiscount) {
    Wide v = Wide(price.units()) * pow10w(WidePlaces - Decimal8::places);
    for (Decimal8 d : priceDiscounts) v = applyDiscount(v, d);
    // The value discount comes off after the percentages, so they don't reduce it, and the result
    // may go below zero.
    return v - Wide(valueDiscount.units()) * pow10w(WidePlaces - Decimal8::places);
}

}  // namespace

AmountRounding VatRoundingFor(const QString& currencyCode) {
    return currencyCode.trimmed().toUpper() == QStringLiteral("LIT") ? AmountRounding::Up : AmountRounding::HalfUp;
}

Money RoundAmount(Money amount, int decimals, AmountRounding mode) {
    if (decimals >= Money::places) return amount;
    return roundRatio(amount.units(), Money::scale, decimals, mode);
}

Decimal8 NetPrice(Decimal8 price, std::initializer_list<Decimal8> priceDiscounts, Decimal8 valueDiscount) {
    const Wide v = netPriceWide(price, priceDiscounts, valueDiscount);
    return Decimal8::fromUnits(narrow(divideWide(v, pow10w(WidePlaces - Decimal8::places), WideRounding::HalfEven)));
}

Money RowAmount(Decimal8 quantity, Decimal8 price, std::initializer_list<Decimal8> priceDiscounts,
                Decimal8 valueDiscount, std::initializer_list<Decimal8> amountDiscounts, int decimals) {
    Wide v = netPriceWide(price, priceDiscounts, valueDiscount);
    // Price at 10^-12 times quantity at 10^-8 has to be divided by 10^8 to return to the wide
    // scale. A price of 10 less 10 % and 5 % is 8.55, and a quantity of 3 makes 25.65.
    v = divideWide(v * quantity.units(), Decimal8::scale, WideRounding::HalfEven);
    for (Decimal8 d : amountDiscounts) v = applyDiscount(v, d);
    return roundRatio(v, pow10w(WidePlaces), decimals, AmountRounding::HalfUp);
}

// The mode matters as soon as a fraction is left: 10 % of 10.21 is 1.021, which at two decimals
// gives 1.02 half up but 1.03 with Up.
Money PercentOf(Money amount, Decimal8 ratePercent, int decimals, AmountRounding mode) {
    return roundRatio(Wide(amount.units()) * ratePercent.units(), Wide(Money::scale) * Hundred8, decimals, mode);
}

Money TaxablePartOf(Money gross, Decimal8 ratePercent, int decimals, AmountRounding mode) {
    return roundRatio(Wide(gross.units()) * Hundred8, Wide(Money::scale) * (Hundred8 + ratePercent.units()), decimals,
                      mode);
}

Decimal8 PriceWithVat(Decimal8 netPrice, Decimal8 ratePercent, int decimals) {
    const Wide gross = divideWide(Wide(netPrice.units()) * (Hundred8 + ratePercent.units()), Hundred8, WideRounding::HalfEven);
    return Decimal8::fromUnits(narrow(gross)).rounded(std::clamp(decimals, 0, Decimal8::places), Rounding::HalfUp);
}

Decimal8 PriceNetOfVat(Decimal8 grossPrice, Decimal8 ratePercent) {
    const Wide den = Hundred8 + ratePercent.units();
    // divideWide needs a positive divisor, so the rate is checked before any division.
    if (den <= 0) throw std::domain_error("VAT rate of -100 % or less");
    return Decimal8::fromUnits(narrow(divideWide(2 * Wide(grossPrice.units()) * Hundred8 + den, 2 * den,
                                                 WideRounding::Floor)));
}

Money MultiplyAmount(Money amount, Decimal8 factor, int decimals, AmountRounding mode) {
    return roundRatio(Wide(amount.units()) * factor.units(), Wide(Money::scale) * Decimal8::scale, decimals, mode);
}

Money DivideAmount(Money amount, Decimal8 divisor, int decimals, AmountRounding mode) {
    if (divisor.isZero()) throw std::domain_error("division by zero");
    return roundRatio(Wide(amount.units()) * Decimal8::scale, Wide(Money::scale) * divisor.units(), decimals, mode);
}

// The absolute difference is taken first because half up is not symmetric: -0.005 would round to 0
// while 0.005 rounds to 0.01. So 0.0049 apart counts as the same, 0.0050 does not.
bool SameToTheCent(Money a, Money b) { return RoundAmount((a - b).abs(), 2, AmountRounding::HalfUp).isZero(); }

Money Converted(Money amount, Decimal8 rate) { return multiply<4>(amount, rate, Rounding::HalfUp); }

Decimal8 ConvertedPrice(Decimal8 price, Decimal8 rate) { return multiply<8>(price, rate, Rounding::HalfUp); }

}  // namespace velmarp::documents
