#pragma once
// The check of one field's value by kind, as every data window runs it.

#include "forms/ValidationCodes.h"

class QWidget;

namespace velmarp::forms {

// The kinds of check.
inline constexpr int CheckText = 0;     // with maxLength > 0: at most that many characters
inline constexpr int CheckNumeric = 1;  // reads as a number
inline constexpr int CheckDate = 2;     // a date, shorthand expanded and written back
inline constexpr int CheckTime = 3;     // a time, shorthand expanded and written back
inline constexpr int CheckNumber = 4;   // reads as a number (grouping allowed)
inline constexpr int CheckEan13 = 13;   // an EAN-13 code with its check digit

// Checks the control's value (or the grid cell at row, col; both -1 for a
// plain control). An empty value passes unless required (code 1). True when
// valid; otherwise false with `errorCode` set (see ValidationCodes.h).
bool CheckField(QWidget* control, int kind, int maxLength, bool required, int& errorCode, int row = -1,
                int col = -1);

}  // namespace velmarp::forms
