#pragma once
// A two-dimensional table of cells addressed (column, row), both from 0, as
// grid data is addressed: the first index names the data column, the second
// the data row.

#include <cassert>
#include <vector>

#include "core/Value.h"

namespace velmarp {

template <class T>
class Grid2D {
public:
    Grid2D() = default;
    Grid2D(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(size_t(columns) * size_t(rows)) {}

    int columns() const { return columns_; }
    int rows() const { return rows_; }

    T& at(int column, int row) { return cells_[index(column, row)]; }
    const T& at(int column, int row) const { return cells_[index(column, row)]; }

    // Drops one row; the rows after it move up by one.
    void removeRow(int row) {
        assert(row >= 0 && row < rows_);
        const auto first = cells_.begin() + std::ptrdiff_t(size_t(row) * size_t(columns_));
        cells_.erase(first, first + columns_);
        --rows_;
    }

private:
    size_t index(int column, int row) const {
        assert(column >= 0 && column < columns_ && row >= 0 && row < rows_);
        return size_t(row) * size_t(columns_) + size_t(column);
    }

    int columns_ = 0;
    int rows_ = 0;
    std::vector<T> cells_;  // row after row
};

using ValueGrid = Grid2D<Value>;

// Removes the cells whose second index is `index` (a data row of grid data):
// 0 on success, else the run-time error number (9, index out of range), the
// grid unchanged.
int RemoveArrayColumn(ValueGrid& grid, int index);

}  // namespace velmarp
