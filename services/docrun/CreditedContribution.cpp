/*
 * Works out how much of each contribution row a credit note gives back, and builds the line that
 * carries that amount. CreditedContributions compares two pictures of the same rows, one at full
 * taxable and one at what is credited now. CreditingContribution turns an amount into a line that
 * bills it as the row's balance.
 */
#include "docrun/CreditedContribution.h"

#include <algorithm>

#include "calc/AmountMath.h"
#include "engine/ContributionBase.h"
#include "engine/EditorEngine.h"

namespace velmarp::services {

std::map<long long, Money> CreditedContributions(const std::vector<CreditedRow>& rows,
                                                 const std::map<long long, Money>& creditedBefore, int decimals) {
    std::map<long long, Money> credits;
    std::vector<documents::BaseRow> whole, credited;
    for (const CreditedRow& r : rows) {
        whole.push_back({r.kind, r.taxable, r.note});
        credited.push_back({r.kind, r.credited.value_or(Money()), r.note});
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const CreditedRow& r = rows[i];
        if (r.kind != documents::RowKindContribution || r.rate.isZero() || !r.credited) continue;
        const auto before = creditedBefore.find(r.numRiga);
        // Taxable 40.00 with 15.00 credited before leaves 25.00; a row of negative taxable leaves
        // a negative amount.
        const Money left = r.taxable - (before == creditedBefore.end() ? Money() : before->second);
        const Money base = documents::ContributionBaseAbove(credited, i);
        // A credited base of 500.00 out of 1000.00 at 4% gives 20.00. When both bases are equal
        // the remainder is taken instead of the rate, so the roundings of earlier credits leave no
        // cent on the row.
        Money credit = base == documents::ContributionBaseAbove(whole, i)
                           ? left
                           : documents::RoundAmount(documents::PercentOf(base, r.rate, Money::places,
                                                                         documents::AmountRounding::HalfUp),
                                                    decimals, documents::AmountRounding::HalfUp);
        // Never beyond what is left of the row, nor on the other side of nothing.
        credit = left.isNegative() ? std::clamp(credit, left, Money()) : std::clamp(credit, Money(), left);
        if (credit != r.taxable) credits[r.numRiga] = credit;
    }
    return credits;
}

DocLine CreditingContribution(const DocSource& s, const DocLine& l, Money credit) {
    DocLine line = l;
    line.state = TakeAmountBalance;
    // A zero quantity counts as one, which keeps the division below defined. The discounts are
    // then zeroed, since the price already yields the credit.
    const Decimal8 quantity = l.toTake.isZero() ? Decimal8::fromInt(1) : l.toTake;
    const Decimal8 net = divide<8>(credit.to<8>(Rounding::HalfUp), quantity, Rounding::HalfUp);
    line.costounitario = line.przNetto = s.vatInclusive ? documents::PriceWithVat(net, l.aliquota, Decimal8::places) : net;
    line.sc1 = line.sc2 = line.sc3 = line.scExtra = line.scVal = line.scInc1 = line.scInc2 = Decimal8();
    line.totImp = credit;
    if (s.vatInclusive)
        line.gross = credit + documents::PercentOf(documents::RoundAmount(credit, 2, documents::AmountRounding::HalfUp),
                                                   l.aliquota, 2, documents::AmountRounding::HalfUp);
    return line;
}

}  // namespace velmarp::services
