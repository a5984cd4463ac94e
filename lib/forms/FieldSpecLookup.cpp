/*
 * Writes a field's text back in its display format, then checks its code and fills the targets,
 * working alike on a plain control and on a grid cell.
 */
#include "forms/FieldSpecLookup.h"

#include "forms/CheckExistsAndFill.h"
#include "forms/ControlValue.h"
#include "forms/GridCells.h"
#include "text/ValueFormat.h"

namespace velmarp::forms {

void LookUpFieldSpec(const FieldSpec& field, int fillMode, QWidget* control, int& errorCode, int row, int col) {
    // A grid cell is read and written through its grid; a control directly.
    GridCells* cells = row >= 0 && col >= 0 ? FindGridCells(control) : nullptr;
    auto text = [&] { return DisplayText(cells ? cells->cellValue(control, row, col) : ControlValue(control)); };
    const QString shown = text();
    // An empty field is not formatted, so it stays empty, but its lookup below still runs.
    if (!field.format.isEmpty() && !shown.isEmpty()) {
        const QString formatted = FormatValue(shown, field.format);
        if (cells) cells->setCellValue(control, row, col, Value(formatted));
        else SetControlText(control, formatted);
    }
    if (!field.lookup.isSet()) return;
    // The text is read again, so the query gets the code as the field holds it after formatting.
    const LookupStatement statement{field.lookup.sql, {Value(text())}};
    CheckExistsAndFill(fillMode, control, statement, errorCode, field.lookup.sourceFields, field.lookup.targets, row,
                       col);
}

}  // namespace velmarp::forms
