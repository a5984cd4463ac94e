#pragma once
// The two grid kinds as the data windows' checks, lists and messages reach
// their cells (forms::GridCells): the list grid (DataGrid) by display row and
// column position over its data, the editable grid (FlexGrid) by its own row
// and column numbers, heading row included. Both register themselves when the
// first grid of the program is made.

namespace velmarp {

// Registers both kinds with forms::RegisterGridCells once; called by the grids' constructors.
void RegisterGridCellKinds();

}  // namespace velmarp
