#pragma once
// The regional settings the system reads: always the fixed Italian values,
// whatever the machine's locale.

#include "core/Value.h"

namespace velmarp {

// 0 list separator ";", 1 date separator "/", 2 time separator ":",
// 3 currency symbol "€", 4 monetary decimal separator ",", 5 currency decimal
// digits 2 (a number), 6 monetary thousands separator ".", 7 monetary digit
// grouping "3;0", 8 language identifier "0410"; any other index, empty text.
Value GetLocaleValue(int index);

}  // namespace velmarp
