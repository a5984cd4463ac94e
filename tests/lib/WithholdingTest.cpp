// The withholding on a fee: the share a code leaves out is taken off first,
// then the rate applied to the subject part, each rounded to the places asked
// with a half going toward plus infinity.

#include <gtest/gtest.h>

#include "core/Withholding.h"

namespace velmarp {
namespace {

Money M(const char* text) { return *Money::parse(text); }
Decimal8 D(const char* text) { return *Decimal8::parse(text); }

TEST(FeeWithholding, SubjectPartAndWithholdingByHand) {
    struct Case {
        const char *fee, *rate, *notSubject;
        int decimals;
        const char *subject, *amount;
    } cases[] = {
        {"1000", "20", "0", 2, "1000", "200"},        // the whole fee
        {"1000", "20", "50", 2, "500", "100"},        // 20 % on half the fee
        {"160", "20", "50", 4, "80", "16"},
        {"100.03", "20", "50", 2, "50.01", "10"},     // 50.015 left out rounds to 50.02
        {"100.03", "20", "50", 4, "50.015", "10.003"},  // unrounded: a row's figure
        {"0.05", "20", "50", 2, "0.02", "0"},         // 0.025 left out, 0.004 withheld
        {"-100.03", "20", "50", 2, "-50.02", "-10"},  // a credit: -50.015 left out rounds to -50.01
        {"1000", "0", "50", 2, "500", "0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.fee) + " " + k.rate + " " + k.notSubject + " @" + std::to_string(k.decimals));
        const FeeWithholding w = WithholdingOn(M(k.fee), D(k.rate), D(k.notSubject), k.decimals);
        EXPECT_EQ(w.subject, M(k.subject));
        EXPECT_EQ(w.amount, M(k.amount));
    }
}

TEST(FeeWithholding, PercentOfTheWholeFee) {
    EXPECT_EQ(WithheldPercentOfFee(D("20"), D("0")), D("20"));
    EXPECT_EQ(WithheldPercentOfFee(D("20"), D("50")), D("10"));
    EXPECT_EQ(WithheldPercentOfFee(D("23"), D("22")), D("17.94"));
    EXPECT_EQ(WithheldPercentOfFee(D("20"), D("100")), D("0"));
}

}  // namespace
}  // namespace velmarp
