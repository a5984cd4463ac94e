#pragma once
// The lookup list behind the list key of code fields and the browse buttons.

#include <QString>

#include "forms/FieldTable.h"

class QWidget;

namespace velmarp {

// Lists the rows of `recordSource` (SQL text, or the name of a table or
// stored query, read on the session's company connection) under `title`
// ("Lista" when empty), searching first in the column `browseField`; on OK
// the comma-separated `fieldsName` of the chosen row are written, in step,
// into the comma-separated control keys `ctlsName` of the control's window
// (at row, col for a grid cell; -1, -1 for a plain control). "CALENDAR" (any
// case) shows a month calendar under the control instead. True when a row
// (or a date) was chosen. A locked control, or a list already open, gets no
// list. `columnFormats` format the listed columns they name.
bool Lista(QWidget* ctl, const QString& recordSource, const QString& fieldsName, const QString& ctlsName, int row,
           int col, const QString& title, const QString& browseField, const forms::ColumnFormats& columnFormats = {});

// Makes the lookup list the list of the data windows' fields (the list key)
// and the range dialog the one of the grids' "Filtro avanzato...".
void InstallLookupWindows();

}  // namespace velmarp
