#pragma once
// An advance invoice made at collection asks its piece of the money within a
// cent. Its lines bill what the money covers of the note's rows, and the
// invoice works its VAT and withholding out code by code on their taxable,
// so that the roundings of several codes may take what it asks a cent or
// two off the piece. Whole cents of taxable are then moved on the lines of
// the rows its money reaches and leaves open, each within what it may bill
// (a bound not in whole cents from the line is tried as it stands), as long
// as a move brings what the invoice asks nearer its piece: it asks the piece
// itself where whole cents allow, within a cent unless every such line is at
// its bound. An invoice further off than the roundings of its lines and
// totals can take it is left alone.

#include <functional>
#include <optional>
#include <vector>

#include "CollectionInvoice.h"
#include "core/FixedDecimal.h"

namespace velmarp::collections {

// A line the aim may change: its index among the lines and the taxable it
// may bill at least and at most.
struct AdjustableLine {
    size_t line = 0;
    Money least, most;
};

// `taxable`, a line's, moved by `cents` whole cents within the bounds of
// `a`: a bound passed is taken as it stands; none where `taxable` stands at
// that bound already.
std::optional<Money> MovedWithin(const AdjustableLine& a, Money taxable, int cents);

// Moves cents of taxable on the `adjustable` lines of `lines` (their totImp)
// while a move brings `asks`, what the invoice asks with the lines as they
// stand, nearer `piece`. The caller prices the lines changed.
void AimAtPiece(std::vector<host::CollectionInvoiceLine>& lines, const std::vector<AdjustableLine>& adjustable,
                Money piece, const std::function<Money()>& asks);

}  // namespace velmarp::collections
