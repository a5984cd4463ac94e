#pragma once
// A number held as its exact decimal digits: a sign, the whole part and the
// fraction, each as a string of digits of any length. Rounding and formatting
// work on these digits so that what is written as 1.005 is rounded as 1.005,
// whatever its binary form, and so that no size limit applies.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "core/FixedDecimal.h"

namespace velmarp {

class Value;

struct DecimalDigits {
    bool negative = false;
    std::string whole = "0";  // no leading zeros; "0" for a value below one
    std::string fraction;     // no trailing zeros

    // Shortest text that reads back as the same double (1.005 stays 1.005).
    // Empty for NaN and infinities.
    static std::optional<DecimalDigits> fromDouble(double value);
    // The double to `significant` digits, as amounts were shown (0.1 + 0.2
    // shows 0.3).
    static std::optional<DecimalDigits> fromDoubleShown(double value, int significant = 15);
    static DecimalDigits fromUnits(int64_t units, int places);
    template <int Places>
    static DecimalDigits fromFixed(FixedDecimal<Places> value) {
        return fromUnits(value.units(), Places);
    }
    // A number as written by a user or stored as text: machine form
    // "-1234.5" first, then the Italian form "-1.234,5". No exponents, so a
    // code such as "12E3" is not a number.
    static std::optional<DecimalDigits> fromText(const QString& text);
    // How a floating number becomes digits: its shortest exact form (for
    // arithmetic) or the digits it was shown with (for display).
    enum class DoubleDigits { Shortest, Shown };
    // Whole numbers, floating numbers, money and 8-decimal numbers, and yes/no
    // as -1 or 0. Empty for every other kind (text included).
    static std::optional<DecimalDigits> fromNumber(const Value& value, DoubleDigits doubles);

    bool isZero() const { return whole == "0" && fraction.empty(); }
    // The value times 10^power (power may be negative).
    DecimalDigits shifted(int power) const;
    // Adds a small whole number to the magnitude.
    void addToMagnitude(unsigned amount);
    // Keeps `decimals` places (>= 0), a half going away from zero.
    void roundHalfAwayFromZero(int decimals);

    // Machine form: "-1234.5".
    std::string machineText() const;
    // The nearest double; +-infinity beyond the double's range.
    double toDouble() const;
    // The value in units of 10^-places, when it fits in 64 bits exactly.
    std::optional<int64_t> toUnits(int places) const;

    // Restores the invariants after the digit strings were edited.
    void normalize();
};

}  // namespace velmarp
