#pragma once
// The hint of a grid's current column, taken from the window's field table
// (the cell key, grid name ":" column key), shown while the grid is the
// window's active control: when it takes the focus and whenever its current
// cell moves. A column without a hint shows the empty hint.

#include <QString>
#include <functional>

#include "forms/FieldTable.h"

namespace velmarp {
class DataGrid;
}

namespace velmarp::registries {

void ShowColumnHints(DataGrid& grid, const forms::FieldTable& fields, std::function<void(const QString&)> show);

}  // namespace velmarp::registries
