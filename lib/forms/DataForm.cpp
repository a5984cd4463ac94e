/*
 * Passes commands on to a linked window and runs the whole-record check over a window's controls.
 * ValidateForm goes through the controls twice, first for the input fields and then for the grids,
 * and ends at the first refusal.
 */
#include "forms/DataForm.h"

#include "forms/FieldError.h"
#include "forms/FormControls.h"
#include "forms/GridCells.h"
#include "forms/ValidationCodes.h"

namespace velmarp::forms {

void SendToLinkedForm(DataForm& form, const QString& command, const Value& argument) {
    // LinkedForm is a QPointer and turns null when its window is destroyed, so a closed window is
    // simply skipped.
    if (!form.LinkedForm) return;
    if (DataForm* linked = AsDataForm(form.LinkedForm)) linked->Exec(command, argument);
}

namespace {

bool IsInputKind(ControlKind kind) {
    return kind == ControlKind::TextBox || kind == ControlKind::ComboBox || kind == ControlKind::CheckBox ||
           kind == ControlKind::MaskedBox;
}

bool Inside(const QWidget* w, const QWidget* container) {
    // Only direct children count: a field in a group box inside the container is passed over.
    return !container || w->parentWidget() == container;
}

}  // namespace

bool ValidateForm(QWidget* window, QWidget* container) {
    DataForm* form = AsDataForm(window);
    if (!form) return true;
    for (QWidget* w : FormControlsOf(window)) {
        if (!IsInputKind(KindOf(w)) || !Inside(w, container)) continue;
        if (!form->Validate(ValidateWhole, w)) return false;
    }
    // A grid cell that cannot be stored as its column's type stops the save on it.
    for (QWidget* w : FormControlsOf(window)) {
        GridCells* cells = Inside(w, container) ? FindGridCells(w) : nullptr;
        if (!cells) continue;
        // Any code but FieldValid means a cell was refused; the answer of ShowFieldError then
        // becomes the result.
        if (const int code = cells->goToRefusedCell(w); code != FieldValid)
            return ShowFieldError(code, QString(), w, ValidateWhole);
    }
    return true;
}

}  // namespace velmarp::forms
