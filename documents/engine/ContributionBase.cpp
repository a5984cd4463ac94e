#include "engine/ContributionBase.h"

#include <algorithm>

#include "engine/EditorEngine.h"

namespace velmarp::documents {

Money ContributionBaseAbove(const std::vector<BaseRow>& rows, size_t row) {
    Money base;
    for (size_t i = std::min(row, rows.size()); i > 0; --i) {
        const BaseRow& above = rows[i - 1];
        if (above.kind == RowKindContribution) break;
        if (above.kind == RowKindFee) base += above.taxable;
    }
    return base;
}

}  // namespace velmarp::documents
