#pragma once
// The rounding rule of every amount, and the sign of a number.
//
// RoundValue(value, decimals, mode) keeps `decimals` places (a negative
// count rounds to tens, hundreds, ...). Let x be the value times 10^decimals,
// n the largest whole number not above x and f = x - n, f taken at 4 decimal
// places (half to even), so that a trace of representation error does not
// count. When f comes to 1 at 4 places the step carries: n grows by one and
// f is 0.
//   mode 0: half up, n + 1 when f >= 0.5 (-2.345 gives -2.34);
//   mode 1: up, n + 1 when f is not 0;
//   mode 5: as mode 0, then the last digit raised to 0 or 5 (1.234 gives
//           1.25, 1.27 gives 1.30); a negative value is rounded as its
//           magnitude and keeps its sign (-1.234 gives -1.25);
//   any other mode: down, toward minus infinity (-2.341 gives -2.35).
// The work is done on exact decimal digits: a double counts as its shortest
// round-trip text (1.005 is 1.005), money and 8-decimal numbers as they are,
// at any size and any number of decimals. All overloads give the same
// result for the same number.

#include "core/FixedDecimal.h"

namespace velmarp {

class Value;

double RoundValue(double value, int decimals, int mode);  // NaN gives 0
Money RoundValue(Money value, int decimals, int mode);       // throws on overflow
Decimal8 RoundValue(Decimal8 value, int decimals, int mode); // throws on overflow
// Keeps the kind of a number (money stays money, a whole number stays whole
// unless the result no longer fits); a text holding a number (machine or
// Italian form) gives a double; anything else gives the whole number 0.
Value RoundValue(const Value& value, int decimals, int mode);

// -1 for a negative value, else 1 (1 for zero too).
inline int SignOf(double value) { return value < 0 ? -1 : 1; }
template <int Places>
int SignOf(FixedDecimal<Places> value) { return value.isNegative() ? -1 : 1; }

}  // namespace velmarp
