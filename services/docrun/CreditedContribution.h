#pragma once
// What a credit note made by a documents run credits of an invoice's
// contribution row (the fund's C.P.A.): the contribution of the fee rows it
// credits, worked out as the editor works it, never more than what of the
// row no document has credited yet. A fee row collected whole stays on the
// invoice, and so does its share of the contribution.

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/FixedDecimal.h"
#include "docrun/DocRunArrays.h"

namespace velmarp::services {

// A row of the invoice as the credit note's contribution sees it.
struct CreditedRow {
    long long numRiga = 0;
    int kind = 0;           // TipoZaru, the article's when the row has none
    Decimal8 rate;          // the contribution's percentage (the article's PctRicalcolo)
    Money taxable;          // the row's taxable, in the invoice's currency
    std::optional<Money> credited;  // what the credit note credits of it now; empty when it is not taken
    std::pair<int, long long> note{0, 0};  // the fee note the row bills (RifEsercizio, RifNumero)
};

// By NumRiga, what the credit note credits of each contribution row it takes
// whose credit differs from the row's taxable: the rate on the base of the
// fee rows it credits above the row (ContributionBaseAbove), rounded to
// `decimals`, within what `creditedBefore` (by NumRiga) leaves of the row.
// A row whose base is credited whole is credited all that is left of it.
// `rows` in the invoice's order.
std::map<long long, Money> CreditedContributions(const std::vector<CreditedRow>& rows,
                                                 const std::map<long long, Money>& creditedBefore, int decimals);

// The contribution line `l` of the invoice `s` made to credit `credit`: a
// line of that amount of its own, at a price that gives it.
DocLine CreditingContribution(const DocSource& s, const DocLine& l, Money credit);

}  // namespace velmarp::services
