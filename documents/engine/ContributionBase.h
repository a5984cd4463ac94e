#pragma once
// What a contribution row (the fund's C.P.A.) is worked out on: the taxable of
// the fee rows above it that no contribution row nearer above already takes,
// so that each fee row is the base of one contribution only (a document
// billing two notes, each with its contribution, counts each note's fees
// once). The editor computes the contribution on it and the e-invoice states
// it as the fund's base, so that the two always agree.

#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::documents {

// A document row as the base sees it: its kind (TipoZaru) and its taxable.
struct BaseRow {
    int kind = 0;
    Money taxable;
};

// The base of the contribution row at `row`: the taxable of the fee rows
// between the contribution row before it (or the first row) and it.
Money ContributionBaseAbove(const std::vector<BaseRow>& rows, size_t row);

}  // namespace velmarp::documents
