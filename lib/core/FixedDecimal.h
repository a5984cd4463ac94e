#pragma once
// Exact decimal numbers held as a 64-bit count of 10^-Places units.
// Money uses four places (ten-thousandths, as amounts always had); unit
// prices, costs, quantities, exchange rates and percentages use eight.
// There is deliberately no conversion from double: values come from text,
// from whole numbers or from units read back from the database.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QString>

namespace velmarp {

// How a value is brought to fewer decimals. Every rounding names one.
enum class Rounding {
    HalfUp,      // 2.345 -> 2.35, -2.345 -> -2.35 (away from zero on the half)
    HalfEven,    // banker's rounding
    Up,          // toward plus infinity when any fraction remains
    Down,        // toward minus infinity
    TowardZero,  // truncation
};

namespace fixed_detail {
constexpr int64_t pow10(int n) {
    int64_t r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}
// Divides a 128-bit value by a positive divisor, rounding as asked.
int64_t divideRounded(__int128 numerator, __int128 divisor, Rounding mode);
// Parses "[-]digits[.digits]" (machine form) into units of 10^-places.
// Refuses more decimals than places unless a rounding is given.
std::optional<int64_t> parseUnits(std::string_view text, int places, char decimalPoint,
                                  char groupSeparator, std::optional<Rounding> excess);
// An Italian number as typed, rewritten in machine form ("-1234.5"), or
// empty when the text fits none of the typed forms (see parseItalian).
std::optional<std::string> italianToMachine(std::string_view text);
// Writes units as text with the given separators and a fixed number of decimals
// (or the shortest form when decimals < 0).
std::string formatUnits(int64_t units, int places, int decimals, char decimalPoint,
                        char groupSeparator);
[[noreturn]] void throwOverflow();
}  // namespace fixed_detail

template <int Places>
class FixedDecimal {
public:
    static constexpr int places = Places;
    static constexpr int64_t scale = fixed_detail::pow10(Places);

    constexpr FixedDecimal() = default;

    static constexpr FixedDecimal fromUnits(int64_t units) {
        FixedDecimal d;
        d.units_ = units;
        return d;
    }
    static FixedDecimal fromInt(int64_t whole) {
        int64_t u;
        if (__builtin_mul_overflow(whole, scale, &u)) fixed_detail::throwOverflow();
        return fromUnits(u);
    }
    // Machine form: "-1234.5678", no grouping. Empty optional when the text is
    // not a number or carries more decimals than fit (unless a rounding is given).
    static std::optional<FixedDecimal> parse(std::string_view text,
                                             std::optional<Rounding> excess = std::nullopt) {
        auto u = fixed_detail::parseUnits(text, Places, '.', 0, excess);
        if (!u) return std::nullopt;
        return fromUnits(*u);
    }
    // Italian form as typed by a user, the same in every field and grid cell:
    //   "1.234,56", "1234,56", "-1,5"   a comma is the decimal point, points
    //                                   before it separate thousands;
    //   "1.250", "1.500.000"            without a comma, points that separate
    //                                   groups of exactly three digits are
    //                                   thousands points;
    //   "12.5", "12.50", "0.1234", "0.125"  otherwise a lone point followed by
    //                                   one, two, or four or more digits (or
    //                                   after a whole part of zero) is the
    //                                   decimal point.
    // Anything else ("1.25.0", "1,2,3", "1234.567", "1.23,4") is refused.
    static std::optional<FixedDecimal> parseItalian(const QString& text,
                                                    std::optional<Rounding> excess = std::nullopt) {
        const auto machine = fixed_detail::italianToMachine(text.trimmed().toStdString());
        if (!machine) return std::nullopt;
        return parse(*machine, excess);
    }

    constexpr int64_t units() const { return units_; }
    // For display scales and charts only; never feed the result back into amounts.
    double toDouble() const { return double(units_) / double(scale); }

    // Shortest machine form: "1234.5", "-0.0001", "7".
    std::string toString() const { return fixed_detail::formatUnits(units_, Places, -1, '.', 0); }
    // Italian form with a fixed number of decimals: "1.234,50".
    QString toItalian(int decimals = 2, bool grouping = true) const {
        const FixedDecimal r = decimals < Places ? rounded(decimals, Rounding::HalfUp) : *this;
        return QString::fromStdString(
            fixed_detail::formatUnits(r.units_, Places, decimals, ',', grouping ? '.' : 0));
    }

    // The same value kept to `decimals` places.
    FixedDecimal rounded(int decimals, Rounding mode) const {
        if (decimals >= Places) return *this;
        const int64_t step = fixed_detail::pow10(Places - (decimals < 0 ? 0 : decimals));
        const int64_t q = fixed_detail::divideRounded(units_, step, mode);
        int64_t u;
        if (__builtin_mul_overflow(q, step, &u)) fixed_detail::throwOverflow();
        return fromUnits(u);
    }

    // Converts to another number of places.
    template <int Other>
    FixedDecimal<Other> to(Rounding mode) const {
        if constexpr (Other >= Places) {
            int64_t u;
            if (__builtin_mul_overflow(units_, fixed_detail::pow10(Other - Places), &u))
                fixed_detail::throwOverflow();
            return FixedDecimal<Other>::fromUnits(u);
        } else {
            return FixedDecimal<Other>::fromUnits(
                fixed_detail::divideRounded(units_, fixed_detail::pow10(Places - Other), mode));
        }
    }

    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }
    FixedDecimal abs() const { return units_ < 0 ? -*this : *this; }

    FixedDecimal operator-() const {
        if (units_ == INT64_MIN) fixed_detail::throwOverflow();
        return fromUnits(-units_);
    }
    FixedDecimal& operator+=(FixedDecimal o) {
        if (__builtin_add_overflow(units_, o.units_, &units_)) fixed_detail::throwOverflow();
        return *this;
    }
    FixedDecimal& operator-=(FixedDecimal o) {
        if (__builtin_sub_overflow(units_, o.units_, &units_)) fixed_detail::throwOverflow();
        return *this;
    }
    friend FixedDecimal operator+(FixedDecimal a, FixedDecimal b) { return a += b; }
    friend FixedDecimal operator-(FixedDecimal a, FixedDecimal b) { return a -= b; }
    friend constexpr auto operator<=>(FixedDecimal a, FixedDecimal b) = default;

    // Whole-number multiple (e.g. a count of instalments).
    FixedDecimal timesInt(int64_t n) const {
        int64_t u;
        if (__builtin_mul_overflow(units_, n, &u)) fixed_detail::throwOverflow();
        return fromUnits(u);
    }

private:
    int64_t units_ = 0;
};

using Money = FixedDecimal<4>;
using Decimal8 = FixedDecimal<8>;

// a × b kept to the places of Result, with 128-bit intermediates.
template <int Result, int A, int B>
FixedDecimal<Result> multiply(FixedDecimal<A> a, FixedDecimal<B> b, Rounding mode) {
    const __int128 product = __int128(a.units()) * b.units();  // 10^-(A+B)
    constexpr int shift = A + B - Result;
    static_assert(shift >= 0, "result has more places than the operands together");
    return FixedDecimal<Result>::fromUnits(
        fixed_detail::divideRounded(product, __int128(fixed_detail::pow10(shift)), mode));
}

// a ÷ b kept to the places of Result; b must not be zero.
template <int Result, int A, int B>
FixedDecimal<Result> divide(FixedDecimal<A> a, FixedDecimal<B> b, Rounding mode) {
    if (b.units() == 0) throw std::domain_error("division by zero");
    // a/b = (ua * 10^-A) / (ub * 10^-B) = ua/ub * 10^(B-A); in Result units multiply by 10^Result.
    __int128 num = a.units();
    __int128 den = b.units();
    int exp = B - A + Result;
    while (exp > 0) { num *= 10; --exp; }
    while (exp < 0) { den *= 10; ++exp; }
    if (den < 0) { num = -num; den = -den; }
    return FixedDecimal<Result>::fromUnits(fixed_detail::divideRounded(num, den, mode));
}

}  // namespace velmarp
