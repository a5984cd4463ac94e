#include "core/FixedDecimal.h"

#include <cstdlib>

namespace velmarp::fixed_detail {

void throwOverflow() { throw std::overflow_error("importo fuori dai limiti consentiti"); }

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

bool groupsInPlace(std::string_view text) {
    std::string_view whole = text.substr(0, text.find(','));
    const size_t firstPoint = whole.find('.');
    if (firstPoint == std::string_view::npos) return true;
    if (whole.size() == text.size() && whole.find('.', firstPoint + 1) == std::string_view::npos) return true;
    while (!whole.empty() && (whole.front() == ' ' || whole.front() == '\t')) whole.remove_prefix(1);
    if (!whole.empty() && (whole.front() == '-' || whole.front() == '+')) whole.remove_prefix(1);
    for (bool first = true;; first = false) {
        const size_t point = whole.find('.');
        const size_t group = point == std::string_view::npos ? whole.size() : point;
        if (first ? (group < 1 || group > 3) : group != 3) return false;
        if (point == std::string_view::npos) return true;
        whole.remove_prefix(point + 1);
    }
}

std::string formatUnits(int64_t units, int places, int decimals, char decimalPoint,
                        char groupSeparator) {
    const bool negative = units < 0;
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
        if (groupSeparator && count > 0 && count % 3 == 0) wholeText.insert(wholeText.begin(), groupSeparator);
        wholeText.insert(wholeText.begin(), char('0' + int(whole % 10)));
        whole /= 10;
        ++count;
    } while (whole > 0);

    std::string out;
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
