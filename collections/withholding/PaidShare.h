#pragma once
// The share of a document's figures that the payments of a period certify:
// the client withholds when it pays, so a fee counts in the period of its
// payments, in proportion to what they paid of what the document asks. Shares
// are whole cents and are worked out on what was paid up to each end of the
// period, so the periods' shares of a document paid in full add up to it.

#include <QDate>
#include <utility>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::collections {

struct PaidInPeriod {
    Money before;  // paid before the period's first day
    Money within;  // paid in the period
    Money due;     // what the document asks in all
};

// The period's share of `figure`, in whole cents; nothing when the document asks nothing.
Money PaidShare(Money figure, const PaidInPeriod& paid);

// What a document asks in all and the money that paid it, each movement on
// its day (a credit note's taking back of money paid below nothing).
struct DatedPayments {
    Money due;
    std::vector<std::pair<QDate, Money>> movements;

    // What the movements came to up to `day`, that day included.
    Money upTo(const QDate& day) const;
    // Before `first`, and from it to `last`, days included.
    PaidInPeriod inPeriod(const QDate& first, const QDate& last) const;
};

}  // namespace velmarp::collections
