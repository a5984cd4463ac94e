#include "engine/ContributionBase.h"

#include <algorithm>

#include "engine/EditorEngine.h"

namespace velmarp::documents {

Money ContributionBaseAbove(const std::vector<BaseRow>& rows, size_t row) {
    const std::pair<int, long long> none{0, 0};
    const std::pair<int, long long> note = row < rows.size() ? rows[row].note : none;
    // Whether a row above belongs to the rows this contribution is worked out on.
    const auto sameRows = [&](const BaseRow& above) { return note == none || above.note == none || above.note == note; };
    Money base;
    for (size_t i = std::min(row, rows.size()); i > 0; --i) {
        const BaseRow& above = rows[i - 1];
        if (!sameRows(above)) continue;
        if (above.kind == RowKindContribution) break;
        if (above.kind == RowKindFee) base += above.taxable;
    }
    return base;
}

}  // namespace velmarp::documents
