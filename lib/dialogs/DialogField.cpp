/*
 * Builds one field definition from plain arguments, turning the special format markers into flags,
 * and appends it to the list.
 */
#include "dialogs/DialogField.h"

namespace velmarp {

void AddDialogField(std::vector<DialogField>& fields, const QString& name, const QString& caption,
                    const QString& type, int length, const QString& defaultValue, const QString& format,
                    bool required) {
    DialogField field;
    field.fldName = name;
    field.fldCaption = caption;
    // Only the first letter counts, in either case: "date" is stored as "D".
    field.fldType = type.left(1).toUpper();
    field.fldLen = length;
    field.fldDefault = defaultValue;
    field.fldReq = required;
    field.fldFormat = format;
    // The markers are not display formats, so they are cleared once the flag is set.
    if (format.compare(QStringLiteral("{password}"), Qt::CaseInsensitive) == 0) {
        field.fldIsPwd = true;
        field.fldFormat.clear();
    } else if (format.compare(QStringLiteral("{locked}"), Qt::CaseInsensitive) == 0) {
        field.fldIsLocked = true;
        field.fldFormat.clear();
    }
    if (field.fldType == QStringLiteral("P")) field.fldIsLocked = true;
    fields.push_back(field);
    // Set after the append, so the size is already the position from 1: the first field gets 1.
    fields.back().Index = int(fields.size());
}

}  // namespace velmarp
