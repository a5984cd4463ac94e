#pragma once
// The checks the framework's small dialogs run on their text boxes: required,
// maximum length, number, date. Answers the field validation codes (0 valid,
// 1 required, 10 not numeric, 15 bad date, 255 + n longer than n characters).

#include <QString>

namespace velmarp {

enum class ValueKind { Text, Number, Date };

int CheckValueText(const QString& text, ValueKind kind, int maxLength, bool required);

// Shows the fixed message of a validation code through the prompter; answers true
// for code 0 (nothing to show).
bool ShowValueError(int code, const QString& title = QString());

}  // namespace velmarp
