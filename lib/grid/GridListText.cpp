/*
 * Rebuilds a grid's whole data array from the rows to keep and the records of a recordset. Kept
 * rows are copied out first, the records are read into rows of the same width, and the joined list
 * replaces the array in one step. The data rows are thereby renumbered in the joined order, so
 * data row numbers held from before the call no longer apply.
 */
#include "grid/GridListText.h"

#include "db/Recordset.h"
#include "grid/DataGrid.h"

namespace velmarp {

void GridListText(DataGrid& grid, db::Recordset& recordset, std::optional<int> insertBefore) {
    int dataColumns = 0;
    for (int c = 0; c < grid.columnCount(); ++c) dataColumns = std::max(dataColumns, grid.columnAt(c).dbIndex + 1);
    using Row = std::vector<Value>;

    std::vector<Row> existing;
    size_t at = 0;
    if (insertBefore) {
        const std::vector<int> order = grid.orderedDataRows();
        const int before = grid.rowDataIndex(*insertBefore);
        at = order.size();
        for (int dataRow : order) {
            // The rows copied so far are those in front of the target. With data rows in the order
            // 2, 0, 1 and the target at data row 0, `at` is 1 and the result is 2, the new rows,
            // 0, 1. A target not met leaves `at` at the end.
            if (dataRow == before) at = existing.size();
            Row row(static_cast<size_t>(dataColumns));
            for (int c = 0; c < dataColumns; ++c) row[size_t(c)] = grid.arrayValue(dataRow, c);
            existing.push_back(std::move(row));
        }
        // With no row on display, for instance when a filter leaves out all of them, position 0
        // still means the front.
        if (*insertBefore <= 0 && before < 0) at = 0;
    }

    std::vector<Row> added;
    if (recordset.isOpen() && !recordset.isEmpty()) {
        std::vector<std::pair<int, int>> fieldOfColumn;  // (data column, recordset field)
        for (int c = grid.headingColCount(); c < grid.columnCount(); ++c) {
            const GridColumn& col = grid.columnAt(c);
            const int field = col.dbField.isEmpty() ? -1 : recordset.fieldIndex(col.dbField);
            // Only columns with both a data column and a field are read; the others stay empty in
            // the new rows.
            if (col.dbIndex >= 0 && field >= 0) fieldOfColumn.emplace_back(col.dbIndex, field);
        }
        for (recordset.moveFirst(); !recordset.eof(); recordset.moveNext()) {
            Row row(static_cast<size_t>(dataColumns));
            for (const auto& [dataColumn, field] : fieldOfColumn) row[size_t(dataColumn)] = recordset.value(field);
            added.push_back(std::move(row));
        }
    }

    existing.insert(existing.begin() + std::ptrdiff_t(at), std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
    ValueGrid data(dataColumns, int(existing.size()));
    for (int r = 0; r < data.rows(); ++r)
        for (int c = 0; c < dataColumns; ++c) data.at(c, r) = std::move(existing[size_t(r)][size_t(c)]);
    grid.setDataArray(std::move(data));
    grid.refreshAll();
}

}  // namespace velmarp
