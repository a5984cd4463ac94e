#pragma once
// Resting the pointer on a cell of a grid shows the cell's whole text as its
// tooltip, word-wrapped, so that long texts read without widening the column.

namespace velmarp {

class DataGrid;

void ShowCellTextTips(DataGrid& grid);

}  // namespace velmarp
