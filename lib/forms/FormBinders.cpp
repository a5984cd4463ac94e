#include "forms/FormBinders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <cstdlib>

#include "core/AppError.h"
#include "db/RecordPrimitives.h"
#include "db/Recordset.h"
#include "errors/ErrorReporter.h"
#include "forms/ComboItems.h"
#include "forms/ControlValue.h"
#include "forms/DataForm.h"
#include "forms/FormControls.h"
#include "text/TypedEntry.h"

namespace velmarp::forms {

namespace {

bool BoundTo(const QWidget* control, const QString& source) {
    return !DataField(control).isEmpty() && DataMember(control).compare(source, Qt::CaseInsensitive) == 0;
}

bool IsDateCode(int typeCode) {
    return typeCode == db::adDate || typeCode == db::adDBDate || typeCode == db::adDBTime ||
           typeCode == db::adDBTimeStamp;
}

// The value a control shows for the column: Null as the type's empty value,
// except a date, which shows an empty field rather than the zero date.
Value ShownValue(const db::Recordset& recordset, const QString& column) {
    const int index = recordset.fieldIndex(column);
    if (index >= 0 && IsDateCode(recordset.field(index).typeCode) && recordset.value(index).isNull())
        return QString();
    return db::GetFieldValue(recordset, column);
}

// Fills one control; false for a kind that is not filled.
bool Fill(QWidget* control, const Value& value) {
    switch (KindOf(control)) {
    case ControlKind::TextBox: SetControlText(control, DisplayText(value)); return true;
    case ControlKind::ListBox: {
        auto* list = qobject_cast<QListWidget*>(control);
        const auto items = list->findItems(DisplayText(value), Qt::MatchFixedString);
        list->setCurrentItem(items.isEmpty() ? nullptr : items.first());
        return true;
    }
    case ControlKind::ComboBox: {
        auto* combo = qobject_cast<QComboBox*>(control);
        ComboSelectText(combo, DisplayText(value), false);
        // A combo box that takes typed text shows a value that is not among its items.
        if (combo->currentIndex() < 0 && combo->isEditable()) combo->setEditText(DisplayText(value));
        return true;
    }
    case ControlKind::CheckBox: {
        const int64_t n = std::llabs(value.toInt());
        qobject_cast<QCheckBox*>(control)->setCheckState(n == 0 ? Qt::Unchecked
                                                         : n == 1 ? Qt::Checked
                                                                  : Qt::PartiallyChecked);
        return true;
    }
    default: return false;
    }
}

bool HoldsNumbers(const db::FieldInfo& field) {
    return field.storage == db::StorageKind::Integer || field.storage == db::StorageKind::Money ||
           field.storage == db::StorageKind::Decimal8;
}

// A number typed in a field, read as typed numbers are ("1.250" is 1250); a
// text that is none stays text, for the column's own check to refuse.
Value TypedNumber(const Value& value) {
    if (value.kind() != Value::Kind::Text) return value;
    if (const std::optional<Decimal8> number = ReadNumberEntry(value.toText())) return Value(*number);
    return value;
}

}  // namespace

void ShowFormData(QWidget* window, const db::Recordset& recordset, const QString& source) {
    DataForm* form = AsDataForm(window);
    for (QWidget* control : FormControlsOf(window)) {
        if (!BoundTo(control, source)) continue;
        const QString column = DataField(control);
        try {
            if (auto* label = qobject_cast<QLabel*>(control)) {
                label->setText(DisplayText(db::GetFieldValue(recordset, column)));
                continue;
            }
            if (!Fill(control, ShownValue(recordset, column))) continue;
            int code = 0;
            if (form) form->Lookup(control, code);
        } catch (const std::exception& e) {
            MngError(e, QStringLiteral("Visualizzazione dati (frmShow) - Campo [%1]").arg(column));
            return;
        }
    }
}

bool SaveFormData(QWidget* window, db::Recordset& recordset, const QString& source, bool stamp,
                  const QString& userName) {
    for (QWidget* control : FormControlsOf(window)) {
        const ControlKind kind = KindOf(control);
        if (kind != ControlKind::TextBox && kind != ControlKind::ComboBox && kind != ControlKind::CheckBox) continue;
        if (!BoundTo(control, source)) continue;
        const QString column = DataField(control);
        const int index = recordset.fieldIndex(column);
        // A counter is the database's to give: a new row takes its own, a stored one keeps it.
        if (index >= 0 && recordset.field(index).autoIncrement) continue;
        const int typeCode = index >= 0 ? recordset.field(index).typeCode : db::adVarWChar;
        const Value value = db::ValueForField(ControlValue(control), typeCode);
        recordset.setValue(column, index >= 0 && HoldsNumbers(recordset.field(index)) ? TypedNumber(value) : value);
    }
    if (stamp) db::StampRecord(recordset, userName);
    return true;
}

}  // namespace velmarp::forms
