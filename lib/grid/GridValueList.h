#pragma once
// A drop-down column of a grid: the cell holds one of a list of values and
// shows its text; its editor is a list of the texts.

#include <QString>
#include <vector>

#include "grid/GridColumn.h"

namespace velmarp {

class DataGrid;

// Makes the column of that key a drop-down of the entries; false when the grid has no such column.
bool SetGridValueList(DataGrid& grid, const QString& key, std::vector<GridListEntry> entries);

}  // namespace velmarp
