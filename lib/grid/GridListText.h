#pragma once
// Moves the records of a recordset into a list grid: each record becomes a
// row whose columns take their data fields' values (a column without a data
// field stays empty). Values keep their types, so any text, separators
// included, arrives as it was read.

#include <optional>

namespace velmarp {

namespace db {
class Recordset;
}
class DataGrid;

// Without `insertBefore` the records replace the grid's rows; with it they go
// in front of that display row (from 0; past the end: after the last), the
// rows already there kept around them in the order shown, those a filter
// leaves out included.
void GridListText(DataGrid& grid, db::Recordset& recordset, std::optional<int> insertBefore = std::nullopt);

}  // namespace velmarp
