#pragma once
// Rows held in memory: the data array the grid was handed, in the loaded
// order or sorted. Only the rows that pass the filters and were not hidden
// are display rows; the others stay in the data, out of the display.

#include <functional>
#include <vector>

#include "grid/GridColumn.h"
#include "grid/GridRows.h"
#include "text/Grid2D.h"

namespace velmarp {

class ArrayRows : public GridRows {
public:
    explicit ArrayRows(ValueGrid data = {});

    int displayCount() override { return int(shown_.size()); }
    int dataIndex(int displayRow) override;
    int dataRowCount() override { return data_.rows(); }
    int dataColumnCount() const override { return data_.columns(); }
    Value value(int dataRow, int dataColumn) override;
    bool setValue(int dataRow, int dataColumn, const Value& value) override;

    const ValueGrid& data() const { return data_; }
    // Inserts an empty data row shown at that display row (the end when past it).
    void insertRow(int displayRow);
    // Removes the display row with its data.
    void removeRow(int displayRow);
    // Takes the display row out of the display for as long as the data lasts;
    // no filter brings it back.
    void hideRow(int displayRow);
    bool isHidden(int dataRow) const;
    // Shows, in the sorted order, the rows not hidden that `passes` accepts.
    void filter(const std::function<bool(int dataRow)>& passes);
    // Stable sort of every row on a data column; blank values first.
    void sort(int dataColumn, SortDirection direction, SortCompare compare);
    // The loaded order again.
    void resetOrder();
    // Every data row in the sorted order, the rows out of the display included.
    const std::vector<int>& order() const { return order_; }
    // For each data row its display row, -1 for the rows out of the display.
    std::vector<int> displayRows() const;

private:
    void showPassing();

    ValueGrid data_;
    std::vector<int> order_;         // every data row, sorted
    std::vector<char> hidden_;       // by data row: taken out by hideRow
    std::vector<char> filteredOut_;  // by data row: refused by the last filter
    std::vector<int> shown_;         // display row -> data row
};

}  // namespace velmarp
