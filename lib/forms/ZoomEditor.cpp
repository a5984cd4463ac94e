/*
 * Passes the focused text or grid cell through the installed zoom editor and writes the result
 * back.
 */
#include "forms/ZoomEditor.h"

#include <QApplication>
#include <QWidget>

#include "forms/ControlValue.h"
#include "forms/FormControls.h"
#include "forms/GridCells.h"

namespace velmarp::forms {

namespace {
// Not owned: whoever installed the editor must clear it with nullptr before destroying it.
ZoomEditor* zoom = nullptr;
}

void SetZoomEditor(ZoomEditor* editor) { zoom = editor; }

bool SetGridEditLock() {
    QWidget* field = QApplication::focusWidget();
    if (!zoom || !field) return false;
    // A grid's cell, whether the grid or its cell editor has the focus.
    QWidget* gridWidget = nullptr;
    // The grid is tried before the plain text box, because a cell's editor may itself be a text
    // box.
    if (GridCells* grid = FindOwningGrid(field, gridWidget)) {
        int row = -1, col = -1;
        if (!grid->currentCell(gridWidget, row, col) || grid->isColumnLocked(gridWidget, col)) return false;
        const std::optional<QString> edited = zoom->edit(DisplayText(grid->cellValue(gridWidget, row, col)));
        // A cancelled edit and a cell that refuses the text both answer false.
        if (!edited || !grid->setCellValue(gridWidget, row, col, Value(*edited))) return false;
        grid->reopenEditor(gridWidget);
        return true;
    }
    if (KindOf(field) != ControlKind::TextBox || IsLocked(field)) return false;
    const std::optional<QString> edited = zoom->edit(DisplayText(ControlValue(field)));
    if (!edited) return false;
    SetControlText(field, *edited);
    return true;
}

}  // namespace velmarp::forms
