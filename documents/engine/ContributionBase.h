#pragma once
// What a contribution row (the fund's C.P.A.) is worked out on: the taxable of
// the fee rows above it that no contribution row nearer above already takes,
// so that each fee row is the base of one contribution only (a document
// billing two notes, each with its contribution, counts each note's fees
// once). The editor computes the contribution on it and the e-invoice states
// it as the fund's base, so that the two always agree.

#include <utility>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::documents {

// A document row as the base sees it: its kind (TipoZaru), its taxable and
// the fee note it bills (RifEsercizio, RifNumero; {0, 0} for a row of the
// document's own).
struct BaseRow {
    int kind = 0;
    Money taxable;
    std::pair<int, long long> note{0, 0};
};

// The base of the contribution row at `row`: the taxable of the fee rows
// above it up to the nearest contribution row that takes the same rows. A
// contribution billing a fee note's row takes the fee rows of that note and
// the document's own, never those of another note a document billing
// several notes holds.
Money ContributionBaseAbove(const std::vector<BaseRow>& rows, size_t row);

}  // namespace velmarp::documents
