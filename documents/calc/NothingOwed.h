#pragma once
// The one rule for a document or an instalment paid off, read by the
// schedule, the collections account, the reminders and the collect run.

#include "calc/AmountMath.h"

namespace velmarp::documents {

// Whether nothing is owed of what is left `open`: less than half a cent, a
// rest of amounts converted from another currency to four places that no
// payment can collect.
inline bool NothingOwed(Money open) { return SameToTheCent(open, Money()); }

}  // namespace velmarp::documents
