/*
 * Converts between text and amounts held as 64-bit counts of the smallest unit, with 128-bit
 * intermediates that are range-checked before narrowing. parseUnits reads text into units and goes
 * through divideRounded only when non-zero digits lie beyond the kept places. italianToMachine
 * rewrites Italian notation as sign, digits and decimal point, a form parseUnits can read.
 * formatUnits goes the other way, cutting digits instead of rounding them.
 */
#include "core/FixedDecimal.h"

#include <cstdlib>

namespace velmarp::fixed_detail {

void throwOverflow() { throw std::overflow_error("importo fuori dai limiti consentiti"); }

// Truncates, then moves the quotient by one if the remainder and mode ask for it. 25 / 10 gives 3
// with HalfUp and 2 with HalfEven; -25 / 10 gives -3 with HalfUp, away from zero. Up and Down
// follow the number line, so -21 / 10 gives -2 and -3. The divisor must be positive because the
// sign is read from the numerator alone.
int64_t divideRounded(__int128 numerator, __int128 divisor, Rounding mode) {
    if (divisor <= 0) throw std::domain_error("divisor must be positive");
    __int128 q = numerator / divisor;  // truncates toward zero
    const __int128 r = numerator % divisor;
    if (r != 0) {
        const bool negative = numerator < 0;
        const __int128 twice = (r < 0 ? -r : r) * 2;
        switch (mode) {
        case Rounding::HalfUp:
            if (twice >= divisor) q += negative ? -1 : 1;
            break;
        case Rounding::HalfEven:
            if (twice > divisor || (twice == divisor && (q % 2) != 0)) q += negative ? -1 : 1;
            break;
        case Rounding::Up:
            if (!negative) q += 1;
            break;
        case Rounding::Down:
            if (negative) q -= 1;
            break;
        case Rounding::TowardZero:
            break;
        }
    }
    if (q > INT64_MAX || q < INT64_MIN) throwOverflow();
    return int64_t(q);
}

// Gives nothing for text without a digit, with a stray character or out of range. Group separators
// are skipped before the decimal point without checking group sizes. Excess decimals need a
// rounding mode only when they are not all zero: with 2 places, "1.500" gives 150 without one,
// while "1.505" gives 151 with HalfUp and nothing without a mode.
std::optional<int64_t> parseUnits(std::string_view text, int places, char decimalPoint,
                                  char groupSeparator, std::optional<Rounding> excess) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t end = text.size();
    while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    __int128 digits = 0;
    int fractionDigits = 0;
    bool seenPoint = false, seenDigit = false;
    int extraDigits = 0;  // decimals beyond `places`, kept for rounding
    __int128 extra = 0;
    bool sticky = false;  // a non-zero digit beyond the 18 kept ones
    for (; i < end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            if (seenPoint && fractionDigits >= places) {
                if (extraDigits < 18) {
                    extra = extra * 10 + (c - '0');
                    ++extraDigits;
                } else if (c != '0') {
                    // Past 18 extra digits it only matters whether something non-zero follows,
                    // which is enough to tell an exact half from slightly more.
                    sticky = true;
                }
                continue;
            }
            digits = digits * 10 + (c - '0');
            if (digits > (__int128(1) << 100)) return std::nullopt;
            if (seenPoint) ++fractionDigits;
        } else if (c == decimalPoint && !seenPoint) {
            seenPoint = true;
        } else if (groupSeparator && c == groupSeparator && !seenPoint) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) return std::nullopt;
    if ((extra != 0 || sticky) && !excess) return std::nullopt;
    while (fractionDigits < places) {
        digits *= 10;
        ++fractionDigits;
    }
    __int128 value = negative ? -digits : digits;
    int64_t result;
    if (extra != 0 || sticky) {
        __int128 scale = 10;
        for (int k = 0; k < extraDigits; ++k) scale *= 10;
        // The added last digit carries sticky into the division. "0.5" with 0 places gives a tail
        // of 50 against a scale of 100, an exact half; a final 1 would put it just above.
        const __int128 tail = extra * 10 + (sticky ? 1 : 0);
        const __int128 full = value * scale + (negative ? -tail : tail);
        try {
            result = divideRounded(full, scale, *excess);
        } catch (const std::overflow_error&) {
            return std::nullopt;
        }
    } else {
        if (value > INT64_MAX || value < INT64_MIN) return std::nullopt;
        result = int64_t(value);
    }
    return result;
}

namespace {

// True for ASCII digits only (and for nothing at all).
bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "1.234.567": a first group of one to three digits that does not start with
// 0, then groups of exactly three, joined by points.
bool ThousandsGrouped(std::string_view whole) {
    size_t point = whole.find('.');
    const std::string_view first = whole.substr(0, point);
    if (point == std::string_view::npos || first.empty() || first.size() > 3 || first.front() == '0' ||
        !AllDigits(first))
        return false;
    for (;;) {
        whole.remove_prefix(point + 1);
        point = whole.find('.');
        const std::string_view group = whole.substr(0, point);
        // A trailing point leaves an empty last group, so "1.234." is refused here.
        if (group.size() != 3 || !AllDigits(group)) return false;
        if (point == std::string_view::npos) return true;
    }
}

std::string WithoutPoints(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '.') out += c;
    return out;
}

// An empty whole part becomes 0 and an empty fraction drops the point, so ",5" gives "0.5" and
// "12," gives "12".
std::string Joined(bool negative, std::string_view whole, std::string_view fraction) {
    std::string out = negative ? "-" : "";
    out += whole.empty() ? std::string_view("0") : whole;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

}  // namespace

// Decides what a point means. With a comma present, points must form proper groups: "1.234,5"
// gives "1234.5" and "12.34,5" is refused. Without a comma, grouping is tried first, so "1.234"
// gives "1234", while "1.5" keeps its point as a decimal one.
std::optional<std::string> italianToMachine(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    if (const size_t comma = text.find(','); comma != std::string_view::npos) {
        // The comma is the decimal point; points before it separate thousands.
        const std::string_view whole = text.substr(0, comma), fraction = text.substr(comma + 1);
        if (!AllDigits(fraction) || (whole.empty() && fraction.empty())) return std::nullopt;
        if (AllDigits(whole)) return Joined(negative, whole, fraction);
        if (!ThousandsGrouped(whole)) return std::nullopt;
        return Joined(negative, WithoutPoints(whole), fraction);
    }
    const size_t point = text.find('.');
    if (point == std::string_view::npos) return AllDigits(text) ? std::optional(Joined(negative, text, {})) : std::nullopt;
    if (ThousandsGrouped(text)) return Joined(negative, WithoutPoints(text), {});
    // A lone decimal point: followed by one, two, or four or more digits, or
    // by three after a whole part of zero ("0.125"), which no grouping writes.
    const std::string_view whole = text.substr(0, point), fraction = text.substr(point + 1);
    if (!AllDigits(whole) || !AllDigits(fraction) || fraction.empty()) return std::nullopt;
    const bool zeroWhole = whole.find_first_not_of('0') == std::string_view::npos;
    // Three digits could be a badly written group or a fraction, so "1234.567" is refused rather
    // than guessed.
    if (fraction.size() == 3 && !zeroWhole) return std::nullopt;
    return Joined(negative, whole, fraction);
}

// A negative count of decimals drops trailing zeros, one below places cuts digits, and a larger
// one adds zeros. With 4 places, 12500 units give "1.25" at -1, and 19999 units give "1.99" at 2.
std::string formatUnits(int64_t units, int places, int decimals, char decimalPoint,
                        char groupSeparator) {
    const bool negative = units < 0;
    // Widened before negating, because the magnitude of INT64_MIN does not fit in 64 bits.
    unsigned __int128 magnitude = negative ? -__int128(units) : __int128(units);
    const unsigned __int128 scale = static_cast<unsigned __int128>(pow10(places));
    unsigned __int128 whole = magnitude / scale;
    unsigned __int128 frac = magnitude % scale;

    std::string fracText;
    for (int k = 0; k < places; ++k) {
        fracText.insert(fracText.begin(), char('0' + int(frac % 10)));
        frac /= 10;
    }
    if (decimals < 0) {
        while (!fracText.empty() && fracText.back() == '0') fracText.pop_back();
    } else if (decimals < places) {
        fracText.resize(size_t(decimals));
    } else {
        fracText.append(size_t(decimals - places), '0');
    }

    std::string wholeText;
    int count = 0;
    do {
        // Digits are added from the right, so a separator goes in before the fourth, the seventh
        // and so on; the loop runs at least once, which gives zero its "0".
        if (groupSeparator && count > 0 && count % 3 == 0) wholeText.insert(wholeText.begin(), groupSeparator);
        wholeText.insert(wholeText.begin(), char('0' + int(whole % 10)));
        whole /= 10;
        ++count;
    } while (whole > 0);

    std::string out;
    // The sign depends on the digits left after cutting: -49 units with 4 places and 2 decimals
    // show as zero without a minus.
    if (negative && (magnitude != 0)) {
        // "-0,00" would read oddly when the visible digits are all zero
        bool anyDigit = wholeText.find_first_not_of("0.") != std::string::npos ||
                        fracText.find_first_not_of('0') != std::string::npos;
        if (anyDigit) out += '-';
    }
    out += wholeText;
    if (!fracText.empty()) {
        out += decimalPoint;
        out += fracText;
    }
    return out;
}

}  // namespace velmarp::fixed_detail
