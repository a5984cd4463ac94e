#include "text/RoundValue.h"

#include <algorithm>
#include <cmath>

#include "core/Value.h"
#include "text/DecimalDigits.h"

namespace velmarp {

namespace {

// Beyond this many places either way a double has no digit left to round.
constexpr int kDecimalsLimit = 400;

// The fraction (digits after the point) rounded half to even at 4 places,
// in ten-thousandths: 0 to 10000.
int fractionAtFourPlaces(const std::string& fraction) {
    std::string first = fraction.substr(0, 4);
    first.resize(4, '0');
    int q = std::stoi(first);
    if (fraction.size() > 4) {
        const std::string rest = fraction.substr(4);
        const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.size() > 1);
        const bool exactlyHalf = rest == "5";
        if (aboveHalf || (exactlyHalf && q % 2 != 0)) ++q;
    }
    return q;
}

// Whether the whole number below x goes up by one, for a fraction f in
// ten-thousandths (a carried fraction of 10000 always does).
bool stepsUp(int f, int mode) {
    if (f >= 10000) return true;
    switch (mode) {
    case 0:
    case 5: return f >= 5000;
    case 1: return f != 0;
    default: return false;
    }
}

DecimalDigits roundDigits(const DecimalDigits& value, int decimals, int mode) {
    decimals = std::clamp(decimals, -kDecimalsLimit, kDecimalsLimit);
    if (mode == 5 && value.negative) {
        DecimalDigits magnitude = value;
        magnitude.negative = false;
        DecimalDigits r = roundDigits(magnitude, decimals, mode);
        r.negative = true;
        r.normalize();
        return r;
    }
    DecimalDigits x = value.shifted(decimals);
    const int g = fractionAtFourPlaces(x.fraction);
    DecimalDigits n;
    n.negative = x.negative;
    n.whole = x.whole;
    if (!x.negative) {
        if (stepsUp(g, mode)) n.addToMagnitude(1);
    } else if (!x.fraction.empty()) {
        // x = -(whole + g): the whole number below is -(whole + 1), the
        // fraction above it 1 - g; stepping up from there lands back on -whole.
        if (!stepsUp(10000 - g, mode)) n.addToMagnitude(1);
    }
    if (mode == 5 && !n.negative) {
        const int last = n.whole.back() - '0';
        if (last >= 1 && last <= 4) n.addToMagnitude(unsigned(5 - last));
        else if (last >= 6) n.addToMagnitude(unsigned(10 - last));
    }
    n.normalize();
    return n.shifted(-decimals);
}

template <int Places>
FixedDecimal<Places> roundFixed(FixedDecimal<Places> value, int decimals, int mode) {
    if (decimals >= Places) return value;
    const auto units = roundDigits(DecimalDigits::fromFixed(value), decimals, mode).toUnits(Places);
    if (!units) fixed_detail::throwOverflow();
    return FixedDecimal<Places>::fromUnits(*units);
}

}  // namespace

double RoundValue(double value, int decimals, int mode) {
    if (std::isnan(value)) return 0.0;
    const auto digits = DecimalDigits::fromDouble(value);
    if (!digits) return value;  // an infinity stays as it is
    return roundDigits(*digits, decimals, mode).toDouble();
}

Money RoundValue(Money value, int decimals, int mode) { return roundFixed(value, decimals, mode); }

Decimal8 RoundValue(Decimal8 value, int decimals, int mode) {
    return roundFixed(value, decimals, mode);
}

Value RoundValue(const Value& value, int decimals, int mode) {
    switch (value.kind()) {
    case Value::Kind::Double: return RoundValue(value.toDouble(), decimals, mode);
    case Value::Kind::Money: return RoundValue(value.toMoney(), decimals, mode);
    case Value::Kind::Decimal: return RoundValue(value.toDecimal(), decimals, mode);
    case Value::Kind::Bool:
    case Value::Kind::Int: {
        const DecimalDigits r = roundDigits(DecimalDigits::fromUnits(value.toInt(), 0), decimals, mode);
        if (auto whole = r.toUnits(0)) return Value(static_cast<long long>(*whole));
        return r.toDouble();
    }
    case Value::Kind::Text:
        if (auto d = DecimalDigits::fromText(value.toText()))
            return roundDigits(*d, decimals, mode).toDouble();
        return 0;
    default: return 0;
    }
}

}  // namespace velmarp
