#pragma once
// Typed values of the editable grid's cell texts, read as the user typed them.

#include <QString>

#include "core/Value.h"

namespace velmarp {

// The value of a cell text for a data type code: 3 and 20 the leading number
// ("." decimals, 0 when empty); 4 and 5 a number and 6 an amount in Italian
// form (0 when empty); 7 a date dd/MM/yyyy (Null when empty); 11 false for "",
// "0", "false", "no" (any case) and true otherwise; any other type the
// trimmed text. A text that is not a number or date of its type throws
// AppError 13 (type mismatch).
Value FlexCellValue(const QString& text, int dataType);

// True for the number types whose zero counts as an empty cell (2-6, 14, 17).
bool IsFlexNumberType(int dataType);

}  // namespace velmarp
