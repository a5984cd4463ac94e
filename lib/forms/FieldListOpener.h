#pragma once
// The window that opens a field's lookup list (the list key on a field with a
// FieldList). The lookup-list window installs itself here; until then no list
// opens.

#include <functional>

#include "forms/FieldTable.h"

class QWidget;

namespace velmarp::forms {

// Shows the list for the control (or grid cell at row, col) and writes the
// chosen row into the targets; true when a row was chosen and written.
using FieldListOpener = std::function<bool(QWidget* control, const FieldList& list, int row, int col)>;

void SetFieldListOpener(FieldListOpener opener);
bool OpenFieldList(QWidget* control, const FieldList& list, int row = -1, int col = -1);

}  // namespace velmarp::forms
