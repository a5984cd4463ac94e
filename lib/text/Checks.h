#pragma once
// Tests of what a text holds: EAN-13 codes, e-mail addresses, times of day.

#include <QString>

namespace velmarp {

class Value;

// Thirteen decimal digits (blanks at either end ignored) whose last digit is
// the GS1 check digit of the first twelve, weighted 1, 3, 1, 3, ...
bool IsValidEAN13(const QString& text);

// A rough test: one "@", not in first place; something besides blanks
// before it; after it a domain whose first "." is not its first character.
// Allowed characters and lengths are not checked.
bool IsEmailAddress(const QString& text);

// True for a date-time value, or a text that holds a time of day
// (see TimeOfDayFromText).
bool IsTime(const Value& value);

}  // namespace velmarp
