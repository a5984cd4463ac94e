#include "withholding/PaidShare.h"

#include <algorithm>

namespace velmarp::collections {

namespace {

// The figure's share for what was paid up to a day, in whole cents (a payment beyond what is asked covers it all).
Money shareUpTo(Money figure, Money paid, Money due) {
    const Money covered = std::clamp(paid, Money(), due);
    constexpr int64_t cent = Money::scale / 100;
    return Money::fromUnits(fixed_detail::divideRounded(__int128(figure.units()) * covered.units(),
                                                        __int128(due.units()) * cent, Rounding::HalfUp) *
                            cent);
}

}  // namespace

Money PaidShare(Money figure, const PaidInPeriod& paid) {
    if (paid.due <= Money()) return {};
    return shareUpTo(figure, paid.before + paid.within, paid.due) - shareUpTo(figure, paid.before, paid.due);
}

Money DatedPayments::upTo(const QDate& day) const {
    Money sum;
    for (const auto& [when, amount] : movements)
        if (when <= day) sum += amount;
    return sum;
}

PaidInPeriod DatedPayments::inPeriod(const QDate& first, const QDate& last) const {
    PaidInPeriod paid{Money(), Money(), due};
    for (const auto& [when, amount] : movements) {
        if (when < first) paid.before += amount;
        else if (when <= last) paid.within += amount;
    }
    return paid;
}

}  // namespace velmarp::collections
