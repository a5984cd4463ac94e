#include "engine/ContributionBase.h"

#include "engine/EditorEngine.h"

namespace velmarp::documents {

Money ContributionBaseAbove(const std::vector<BaseRow>& rows, size_t row) {
    const std::pair<int, long long> none{0, 0};
    const std::pair<int, long long> note = row < rows.size() ? rows[row].note : none;
    Money base;
    for (size_t i = 0; i < row && i < rows.size(); ++i)
        if (rows[i].kind == RowKindFee && (note == none || rows[i].note == none || rows[i].note == note))
            base += rows[i].taxable;
    return base;
}

}  // namespace velmarp::documents
