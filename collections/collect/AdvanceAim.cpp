#include "collect/AdvanceAim.h"

#include <optional>

namespace velmarp::collections {

namespace {

const Money kCent = Money::fromUnits(100);
// A cent of taxable may move what the invoice asks by nothing (its VAT and
// its withholding rounding the other way): a move tries up to this many.
constexpr int kWidestMove = 3;
// Each move brings the invoice nearer its piece: a few cents off take a few moves.
constexpr int kMostMoves = 12;

}  // namespace

std::optional<Money> MovedWithin(const AdjustableLine& a, Money taxable, int cents) {
    const Money tried = taxable + kCent.timesInt(cents);
    const Money bound = cents < 0 ? a.least : a.most;
    if (!(cents < 0 ? tried < bound : tried > bound)) return tried;
    if (taxable == bound) return std::nullopt;
    return bound;
}

void AimAtPiece(std::vector<host::CollectionInvoiceLine>& lines, const std::vector<AdjustableLine>& adjustable,
                Money piece, const std::function<Money()>& asks) {
    Money off = asks() - piece;
    // Further off than the roundings of its lines and its totals take it, the
    // invoice is off for another reason (a rate withheld without its code,
    // say): the lines stay as the money covers the rows.
    if (off.abs() > kCent.timesInt(int64_t(lines.size()) + 2)) return;
    for (int move = 0; move < kMostMoves && !off.isZero(); ++move) {
        const int direction = off > Money() ? -1 : 1;
        std::optional<std::pair<size_t, Money>> best;
        Money nearest = off.abs();
        for (const AdjustableLine& a : adjustable) {
            Money& taxable = lines[a.line].totImp;
            const Money before = taxable;
            // A cent at a time; a bound not in whole cents from the line is tried as it is, and ends the move.
            for (int cents = 1; cents <= kWidestMove; ++cents) {
                const std::optional<Money> tried = MovedWithin(a, taxable, direction);
                if (!tried) break;
                taxable = *tried;
                const Money distance = (asks() - piece).abs();
                if (distance < nearest) {
                    nearest = distance;
                    best = {a.line, *tried};
                }
            }
            taxable = before;
        }
        if (!best) break;
        lines[best->first].totImp = best->second;
        off = asks() - piece;
    }
}

}  // namespace velmarp::collections
