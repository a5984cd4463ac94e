#pragma once
// What a typed grid cell holds: the text a cell editor opens on and the value
// an edit leaves behind. A number column (IsGridNumberType) keeps numbers and
// a date column (GridType::Date) dates, a blank entry Null; an entry that does
// not read as its column's type stays the text typed, for the field check to
// refuse (TypedCellError). Other columns keep the text as typed.

#include <QString>

#include "core/Value.h"
#include "grid/GridColumn.h"

namespace velmarp {

// The text the cell's editor opens on: "1234,5", "01/02/2026", else the value's text.
QString CellEntryText(const GridColumn& column, const Value& value);
// The value to keep for a typed entry.
Value CellEntryValue(const GridColumn& column, const QString& typed);
// The field error code of a value its typed column cannot hold (a text that
// reads as no number or no date), 0 for a value it can.
int TypedCellError(const GridColumn& column, const Value& value);

}  // namespace velmarp
