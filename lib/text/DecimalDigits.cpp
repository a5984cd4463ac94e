/*
 * Turns doubles, scaled integers, text and values into a sign and two digit strings, moves the
 * point and rounds on those strings, and turns them back into text, a double or scaled units.
 * Conversions into digits end in shifted() or normalize(), and the methods that edit the digits
 * restore the same form before they return. Code that tests for zero or takes a string's length as
 * a magnitude relies on that form: no spare zeros and no negative zero.
 */
#include "text/DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/Value.h"

namespace velmarp {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one to a string of digits, growing it when the carry runs off the left.
void incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached only when each digit was a nine: "999" has become "000" and now becomes "1000". The
    // string is one longer, which is why roundHalfAwayFromZero cuts it from the right.
    digits.insert(digits.begin(), '1');
}

// "-d.ddde+XX" as written by std::to_chars in scientific form.
DecimalDigits fromScientific(std::string_view text) {
    DecimalDigits d;
    const size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (isDigit(c)) digits += c;
    std::string_view exponentText = text.substr(e + 1);
    // std::from_chars accepts a minus but not a plus; left in place, the plus would stop the parse
    // and the exponent would stay 0.
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    d.negative = text.front() == '-';
    // Scientific form has one digit before the point. "1.2345e+03" gives whole "1" and fraction
    // "2345", and the shift by 3 makes them "1234" and "5".
    d.whole = digits.substr(0, 1);
    d.fraction = digits.substr(1);
    return d.shifted(exponent);
}

// "[-+]digits[<point>digits]", with `group` ignored before the point when given.
std::optional<DecimalDigits> parsePlain(std::string_view text, char point, char group) {
    DecimalDigits d;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        d.negative = text[i] == '-';
        ++i;
    }
    std::string whole;
    bool seenPoint = false, seenDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            (seenPoint ? d.fraction : whole) += c;
            seenDigit = true;
        } else if (c == point && !seenPoint) {
            seenPoint = true;
        } else if (group && c == group && !seenPoint) {
            // Group marks are skipped wherever they stand before the point; the number of digits
            // between them is not checked.
            continue;
        } else {
            return std::nullopt;
        }
    }
    // A sign or a point alone is no number, while ",5" is one and gets "0" as its whole part.
    if (!seenDigit) return std::nullopt;
    d.whole = whole.empty() ? "0" : whole;
    d.normalize();
    return d;
}

}  // namespace

std::optional<DecimalDigits> DecimalDigits::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return fromScientific(std::string_view(buf, size_t(res.ptr - buf)));
}

std::optional<DecimalDigits> DecimalDigits::fromDoubleShown(double value, int significant) {
    if (!std::isfinite(value)) return std::nullopt;
    char buf[64];
    // The precision counts digits after the point, and one stands before it, hence the minus one.
    // 0.1 + 0.2 comes out as 3.00000000000000e-01, whose zeros are then trimmed to leave 0.3.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                   significant - 1);
    return fromScientific(std::string_view(buf, size_t(res.ptr - buf)));
}

DecimalDigits DecimalDigits::fromUnits(int64_t units, int places) {
    DecimalDigits d;
    d.negative = units < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart in its own type.
    const unsigned long long magnitude =
        units < 0 ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    d.whole = std::to_string(magnitude);
    // The integer is written whole and the point then moved left: -12345 with 2 places is -123.45.
    return d.shifted(-places);
}

std::optional<DecimalDigits> DecimalDigits::fromText(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    // The order decides texts that fit both forms: "1.234" is one and a bit, not one thousand.
    // "1.234,5" fails here at the comma and is read as 1234.5 by the second attempt.
    if (auto d = parsePlain(s, '.', 0)) return d;
    return parsePlain(s, ',', '.');
}

std::optional<DecimalDigits> DecimalDigits::fromNumber(const Value& value, DoubleDigits doubles) {
    switch (value.kind()) {
    case Value::Kind::Bool:
    case Value::Kind::Int: return fromUnits(value.toInt(), 0);
    case Value::Kind::Double:
        return doubles == DoubleDigits::Shortest ? fromDouble(value.toDouble())
                                                 : fromDoubleShown(value.toDouble());
    case Value::Kind::Money: return fromFixed(value.toMoney());
    case Value::Kind::Decimal: return fromFixed(value.toDecimal());
    default: return std::nullopt;
    }
}

DecimalDigits DecimalDigits::shifted(int power) const {
    const std::string digits = whole + fraction;
    // Where the point falls in the joined digits; it may lie outside them. For 12.5 the digits are
    // "125": power -3 puts the point at -1 and gives 0.0125, power 3 puts it at 5 and gives 12500.
    const long point = long(whole.size()) + power;
    DecimalDigits d;
    d.negative = negative;
    if (point <= 0) {
        d.whole = "0";
        d.fraction = std::string(size_t(-point), '0') + digits;
    } else if (size_t(point) >= digits.size()) {
        d.whole = digits + std::string(size_t(point) - digits.size(), '0');
    } else {
        d.whole = digits.substr(0, size_t(point));
        d.fraction = digits.substr(size_t(point));
    }
    // Joining can leave a leading zero: 0.5 times 10 is first "05", then "5".
    d.normalize();
    return d;
}

// The sign plays no part, so adding 1 to -5 gives -6. The carry may start above 9: 95 plus 12
// writes 7, carries 1, writes 0 and puts the last 1 in front, giving 107.
void DecimalDigits::addToMagnitude(unsigned amount) {
    unsigned carry = amount;
    for (auto it = whole.rbegin(); it != whole.rend() && carry > 0; ++it) {
        const unsigned sum = unsigned(*it - '0') + carry;
        *it = char('0' + sum % 10);
        carry = sum / 10;
    }
    if (carry > 0) whole.insert(0, std::to_string(carry));
    normalize();
}

void DecimalDigits::roundHalfAwayFromZero(int decimals) {
    if (decimals < 0 || fraction.size() <= size_t(decimals)) return;
    // The first dropped digit alone settles the rounding, as the digits are exact and a half or
    // more begins with 5. For 1.005 to 2 places, "100" is kept and the 5 raises it to "101", so
    // 1.01.
    const bool up = fraction[size_t(decimals)] >= '5';
    std::string kept = whole + fraction.substr(0, size_t(decimals));
    if (up) incrementDigits(kept);
    // Counted from the right, because a carry may have lengthened the number: 9.996 to 2 places
    // goes from "999" to "1000", which splits into "10" and "00".
    whole = kept.substr(0, kept.size() - size_t(decimals));
    fraction = kept.substr(kept.size() - size_t(decimals));
    normalize();
}

std::string DecimalDigits::machineText() const {
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

double DecimalDigits::toDouble() const {
    const std::string text = machineText();
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // This error covers both ends of the range, and the parsed value is left untouched. A whole
    // part of "0" means the number was too small and becomes zero; otherwise it was too large and
    // becomes infinity.
    if (res.ec == std::errc::result_out_of_range) {
        const double magnitude = whole == "0" ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    return value;
}

std::optional<int64_t> DecimalDigits::toUnits(int places) const {
    const DecimalDigits scaled = shifted(places);
    // Digits finer than the unit are refused, not rounded: 1.005 with 2 places gives nothing.
    // Callers wanting a rounded amount must round first.
    if (!scaled.fraction.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    const auto res = std::from_chars(scaled.whole.data(), scaled.whole.data() + scaled.whole.size(),
                                     magnitude);
    if (res.ec != std::errc()) return std::nullopt;
    if (negative) {
        // The negative side of int64_t reaches one further than the positive side.
        if (magnitude > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return std::nullopt;
        return int64_t(0 - magnitude);
    }
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return int64_t(magnitude);
}

void DecimalDigits::normalize() {
    const size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    const size_t lastNonZero = fraction.find_last_not_of('0');
    fraction = lastNonZero == std::string::npos ? "" : fraction.substr(0, lastNonZero + 1);
    // Must come after both trims, since isZero() compares with exactly "0" and an empty fraction.
    // It keeps a small negative number rounded to nothing from being written as "-0".
    if (isZero()) negative = false;
}

}  // namespace velmarp
