#pragma once
// Numbers and dates as the FatturaPA file writes them.

#include <QByteArray>
#include <QDate>

#include "core/FixedDecimal.h"

namespace velmarp {

// The value rounded half away from zero to `decimals` places, "." as the
// separator, no grouping, "-" when negative; at least two decimals, and above
// two only as many as needed (5 -> "5.00", 1.5 -> "1.50", 0.123456789 with 8
// -> "0.12345679"). `decimals` is 2 or more.
template <int Places>
QByteArray FormatNumeroXml(FixedDecimal<Places> value, int decimals) {
    const int kept = decimals < Places ? decimals : Places;
    const auto rounded = value.rounded(kept, Rounding::HalfUp);
    std::string text = fixed_detail::formatUnits(rounded.units(), Places, kept, '.', 0);
    while (kept > 2 && text.back() == '0' && text[text.size() - 3] != '.') text.pop_back();
    return QByteArray::fromStdString(text);
}

// "YYYY-MM-DD".
QByteArray FormatDataXml(const QDate& date);

}  // namespace velmarp
