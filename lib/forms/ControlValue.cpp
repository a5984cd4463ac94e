/*
 * Gives the widget classes one common way to read and write their value. ControlValue and
 * SetControlText try the classes in turn by qobject_cast, and DisplayText turns the value read
 * into the text that checks and lookups compare. More classes can be read than written: check
 * boxes, option buttons, lists and date pickers refuse a text.
 */
#include "forms/ControlValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "text/ValueFormat.h"

namespace velmarp::forms {

Value ControlValue(const QWidget* control) {
    if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->text();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(control)) return text->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
    if (auto* check = qobject_cast<const QCheckBox*>(control)) {
        // The same numbers are understood by PutPlainValue in ControlAddress.cpp, so a state read
        // here and written back there comes out unchanged.
        switch (check->checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
        }
    }
    if (auto* option = qobject_cast<const QRadioButton*>(control)) return option->isChecked();
    if (auto* list = qobject_cast<const QListWidget*>(control))
        return list->currentItem() ? list->currentItem()->text() : QString();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (auto* date = qobject_cast<const QDateTimeEdit*>(control)) return Value(date->dateTime());
    // Also the answer for a null control, because qobject_cast passes null through.
    return Value();
}

QString DisplayText(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null: return QString();
    // Text skips the formatting, so a code such as "007" keeps its zeros.
    case Value::Kind::Text: return value.toText();
    default: return FormatAsText(value, QString());
    }
}

bool SetControlText(QWidget* control, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
        // A text longer than the field shows from its start, unless the user is typing in it.
        if (line->isReadOnly() || !line->hasFocus()) line->setCursorPosition(0);
        return true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        edit->setPlainText(text);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A fixed list cannot show free text; its items are chosen through ComboSelectText
        // instead.
        if (!combo->isEditable()) return false;
        combo->setEditText(text);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
        return true;
    }
    return false;
}

}  // namespace velmarp::forms
