#pragma once
// The next code proposed in a code mask ("000000") from the greatest code of
// a table: the value of the leading digits of the greatest code plus 1,
// written in the mask. "000041A" gives "000042"; a greatest code that does
// not start with a digit, or none at all, gives 1 in the mask.

#include <QString>

namespace velmarp {

// The greatest code written in the mask; empty when there is none.
QString GreatestCodeInMask(const QString& greatest, const QString& mask);
// The proposal after that greatest code; empty when the mask is empty.
QString NextCodeInMask(const QString& greatest, const QString& mask);

}  // namespace velmarp
