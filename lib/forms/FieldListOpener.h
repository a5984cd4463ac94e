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

// What follows a value chosen from a field's list, as if the user had typed it
// and pressed Tab: the field takes the focus back, `check` checks and decodes
// it at once (a record window's key loads its record), and when it is accepted
// and still holds the focus, the next field of `form` takes it. The check is
// run here, not by a focus change, because the window the list returns to may
// not be active yet; the caller keeps its own focus-out check quiet meanwhile.
void FollowListChoice(QWidget* form, QWidget* field, const std::function<bool()>& check);

}  // namespace velmarp::forms
