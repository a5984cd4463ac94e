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
            const Money bound = direction < 0 ? a.least : a.most;
            for (int cents = 1; cents <= kWidestMove; ++cents) {
                Money tried = before + kCent.timesInt(direction * cents);
                // A bound not in whole cents from the line is tried as it is, and ends the move.
                const bool beyond = direction < 0 ? tried < bound : tried > bound;
                if (beyond && (direction < 0 ? taxable <= bound : taxable >= bound)) break;
                if (beyond) tried = bound;
                taxable = tried;
                const Money distance = (asks() - piece).abs();
                if (distance < nearest) {
                    nearest = distance;
                    best = {a.line, tried};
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
