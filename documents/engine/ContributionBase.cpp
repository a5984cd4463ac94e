#include "engine/ContributionBase.h"

#include "engine/EditorEngine.h"

namespace velmarp::documents {

Money ContributionBaseAbove(const std::vector<BaseRow>& rows, size_t row) {
    Money base;
    for (size_t i = 0; i < row && i < rows.size(); ++i)
        if (rows[i].kind == RowKindFee) base += rows[i].taxable;
    return base;
}

}  // namespace velmarp::documents
