#pragma once
// Rows held in memory: the data array the grid was handed, shown in the
// loaded order or sorted, with rows hidden by filters.

#include <vector>

#include "grid/GridColumn.h"
#include "grid/GridRows.h"
#include "text/Grid2D.h"

namespace velmarp {

class ArrayRows : public GridRows {
public:
    explicit ArrayRows(ValueGrid data = {});

    int displayCount() override { return int(order_.size()); }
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
    void setHidden(int dataRow, bool hidden);
    bool isHidden(int dataRow) const;
    void showAll();
    // Stable sort of the display order on a data column; blank values first.
    void sort(int dataColumn, SortDirection direction, SortCompare compare);
    // The loaded order again.
    void resetOrder();

private:
    ValueGrid data_;
    std::vector<int> order_;
    std::vector<bool> hidden_;
};

}  // namespace velmarp
