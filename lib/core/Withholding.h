#pragma once
// The withholding on a fee. A withholding code leaves its "% non soggetta"
// of the fee out and withholds its rate on the rest, the subject part. Every
// figure of withholding comes from here: document rows and totals, the runs,
// the share an amount collected covers, the company upgrade.

#include "core/FixedDecimal.h"

namespace velmarp {

struct FeeWithholding {
    Money subject;  // the fee less the share left out
    Money amount;   // the rate on the subject part
};

// The share left out is taken off first, then the rate applied to what
// remains; each step rounded to `decimals` (Money::places: the row's
// unrounded figure), a half going toward plus infinity as amounts round.
FeeWithholding WithholdingOn(Money fee, Decimal8 ratePercent, Decimal8 notSubjectPercent, int decimals);

// The withholding as a percentage of the whole fee:
// rate × (100 − share left out) / 100 (20 % on half the fee: 10).
Decimal8 WithheldPercentOfFee(Decimal8 ratePercent, Decimal8 notSubjectPercent);

}  // namespace velmarp
