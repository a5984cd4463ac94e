#include "forms/FieldSpecLookup.h"

#include "forms/CheckExistsAndFill.h"
#include "forms/ControlValue.h"
#include "text/ValueFormat.h"

namespace velmarp::forms {

void LookUpFieldSpec(const FieldSpec& field, int fillMode, QWidget* control, int& errorCode, int row, int col) {
    const QString text = DisplayText(ControlValue(control));
    if (!field.format.isEmpty() && !text.isEmpty()) SetControlText(control, FormatValue(text, field.format));
    if (!field.lookup.isSet()) return;
    const LookupStatement statement{field.lookup.sql, {Value(DisplayText(ControlValue(control)))}};
    CheckExistsAndFill(fillMode, control, statement, errorCode, field.lookup.sourceFields, field.lookup.targets, row,
                       col);
}

}  // namespace velmarp::forms
