#pragma once
// Numbers written through the number sections of a format (see
// ValueFormat.h), with the Italian decimal comma and thousands dot.

#include <QString>
#include <optional>
#include <vector>

#include "text/DecimalDigits.h"
#include "text/FormatScan.h"

namespace velmarp {

// Chooses the section for the value (positive;negative;zero;null; an empty
// or missing section falls back to the first, with a minus sign for a
// negative value) and writes the value. An empty optional is a null value.
QString FormatNumber(const std::optional<DecimalDigits>& value,
                     const std::vector<FormatSection>& sections);

// All the digits, decimal comma, no grouping: "-1234,5".
QString GeneralNumberText(const DecimalDigits& value);

}  // namespace velmarp
