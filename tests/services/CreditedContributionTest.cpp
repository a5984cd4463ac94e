// What a credit note credits of an invoice's contribution rows: the 4 %
// contribution of the fees it credits, within what is left of the row, the
// whole of what is left when it credits every fee of the row's base, each
// note's contribution on its own note's fees.

#include <gtest/gtest.h>

#include "docrun/CreditedContribution.h"

namespace velmarp::services {
namespace {

Money M(const char* amount) { return *Money::parse(amount); }

CreditedRow Fee(long long numRiga, const char* taxable, std::optional<const char*> credited, long long note = 0) {
    CreditedRow r;
    r.numRiga = numRiga;
    r.taxable = M(taxable);
    if (credited) r.credited = M(*credited);
    r.note = {note ? 1 : 0, note};
    return r;
}

CreditedRow Fund(long long numRiga, const char* taxable, bool taken, long long note = 0) {
    CreditedRow r = Fee(numRiga, taxable, taken ? std::optional<const char*>("0") : std::nullopt, note);
    r.kind = 2;
    r.rate = Decimal8::fromInt(4);
    return r;
}

TEST(CreditedContributions, TheContributionOfTheFeesCreditedWithinWhatIsLeft) {
    struct Case {
        const char* name;
        std::vector<CreditedRow> rows;
        std::map<long long, Money> before;
        std::map<long long, Money> expected;
    };
    const Case cases[] = {
        // 391,31 × 4 % = 15,6524: 15,65 of the invoice's 28,73 (718,37 × 4 %).
        {"one fee of two credited",
         {Fee(1, "327.06", std::nullopt), Fee(2, "391.31", "391.31"), Fund(3, "28.73", true)},
         {},
         {{3, M("15.65")}}},
        // Both fees credited: the row's own 30,00 whole (not 718,37 × 4 % = 28,73), so nothing to change.
        {"every fee credited",
         {Fee(1, "327.06", "327.06"), Fee(2, "391.31", "391.31"), Fund(3, "30.00", true)},
         {},
         {}},
        // 20,00 of the 28,73 credited before: 8,73 left, below the 15,65 the fee asks.
        {"within what is left of the row",
         {Fee(1, "327.06", std::nullopt), Fee(2, "391.31", "391.31"), Fund(3, "28.73", true)},
         {{3, M("20")}},
         {{3, M("8.73")}}},
        // Half of a fee credited by a price halved: 195,66 × 4 % = 7,8264: 7,83.
        {"a fee credited in part", {Fee(1, "391.31", "195.66"), Fund(2, "15.65", true)}, {}, {{2, M("7.83")}}},
        // Note 5's fee credited whole, note 6's not: its contribution credits nothing.
        {"two notes' contributions",
         {Fee(1, "100", "100", 5), Fund(2, "4.00", true, 5), Fee(3, "200", std::nullopt, 6), Fund(4, "8.00", true, 6)},
         {},
         {{4, Money()}}},
        // A contribution row not taken is none of the credit note's.
        {"a contribution not taken", {Fee(1, "100", "50"), Fund(2, "4.00", false)}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(CreditedContributions(k.rows, k.before, 2), k.expected);
    }
}

}  // namespace
}  // namespace velmarp::services
