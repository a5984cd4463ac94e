/*
 * Turns text keys into controls and writes values through them. FindControl parses the key and
 * searches the window; WriteControlValue then takes either the grid path, when the key names a
 * column, or PutPlainValue for a single control. When asked, it finishes by calling the window's
 * Lookup on the control just addressed. SetControlValue is the same path for callers that need
 * only the error number.
 */
#include "forms/ControlAddress.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QWidget>
#include <cstdlib>

#include "core/Prompt.h"
#include "forms/ComboItems.h"
#include "forms/ControlValue.h"
#include "forms/DataForm.h"
#include "forms/FormControls.h"
#include "forms/GridCells.h"

namespace velmarp::forms {

// Peels the key from the outside in: "#", then the column, then the index. "#grd(2):qta" gives
// defaultOnly, column "qta", index 2 and name "grd". The column is cut off before the brackets are
// read, so brackets inside a column key are not taken for an index.
ParsedControlKey ParseControlKey(const QString& key) {
    ParsedControlKey parsed;
    QString rest = key.trimmed();
    if (rest.startsWith(QLatin1Char('#'))) {
        parsed.defaultOnly = true;
        rest.remove(0, 1);
    }
    if (const int colon = rest.indexOf(QLatin1Char(':')); colon >= 0) {
        parsed.column = rest.mid(colon + 1).trimmed();
        rest.truncate(colon);
    }
    if (const int open = rest.indexOf(QLatin1Char('(')); open >= 0) {
        const int close = rest.indexOf(QLatin1Char(')'), open);
        bool ok = false;
        // A missing ")" reads to the end, so "txt(4" still gives 4. Brackets without a number
        // leave the index unset, yet are cut from the name all the same.
        const int index = rest.mid(open + 1, (close < 0 ? rest.size() : close) - open - 1).trimmed().toInt(&ok);
        if (ok) parsed.index = index;
        rest.truncate(open);
    }
    parsed.name = rest.trimmed();
    return parsed;
}

QString ControlKey(const QWidget* control, int col, bool withWindow) {
    QString key = ControlName(control);
    if (const auto index = ControlIndex(control)) key += QStringLiteral("(%1)").arg(*index);
    if (col >= 0)
        if (GridCells* grid = FindGridCells(control)) key += QLatin1Char(':') + grid->columnKey(control, col);
    // ParseControlKey does not split this prefix off again, so a key built with it is not one to
    // pass to FindControl.
    if (withWindow)
        if (QWidget* form = OwningForm(const_cast<QWidget*>(control)); form && form != control)
            key = form->objectName() + QLatin1Char('.') + key;
    return key.toLower();
}

int FindControl(QWidget* window, const QString& key, QWidget*& found) {
    found = nullptr;
    const ParsedControlKey parsed = ParseControlKey(key);
    bool nameSeen = false;
    for (QWidget* w : FormControlsOf(window)) {
        if (ControlName(w).compare(parsed.name, Qt::CaseInsensitive) != 0) continue;
        nameSeen = true;
        // Both sides are optional and must agree: "txt" does not match element 0 of an array. If
        // only txt(0) and txt(1) exist, "txt(4)" and "txt" both give ErrControlElementMissing,
        // while an unknown name gives ErrControlNotFound.
        if (ControlIndex(w) == parsed.index) {
            found = w;
            return 0;
        }
    }
    return nameSeen ? ErrControlElementMissing : ErrControlNotFound;
}

namespace {

void CallLookup(QWidget* control, int row, int col) {
    QWidget* form = OwningForm(control);
    DataForm* data = form ? AsDataForm(form) : nullptr;
    if (!data) return;
    // The code Lookup sets is dropped here; the writer's result tells only whether the control was
    // found.
    int code = 0;
    data->Lookup(control, code, row, col);
}

bool PutPlainValue(QWidget* control, const Value& value) {
    switch (KindOf(control)) {
    case ControlKind::TextBox:
    case ControlKind::MaskedBox: return SetControlText(control, DisplayText(value));
    case ControlKind::CheckBox: {
        auto* check = qobject_cast<QCheckBox*>(control);
        // The sign is ignored, so -1 ticks the box just as 1 does; any other number but 0 greys
        // it.
        const int64_t n = value.isBlank() ? 0 : std::llabs(value.toInt());
        check->setCheckState(n == 0 ? Qt::Unchecked : n == 1 ? Qt::Checked : Qt::PartiallyChecked);
        return true;
    }
    case ControlKind::ComboBox: {
        auto* combo = qobject_cast<QComboBox*>(control);
        ComboSelectText(combo, DisplayText(value), false);
        // A text missing from the list is kept only by an editable box; a fixed list ends with
        // nothing selected.
        if (combo->currentIndex() < 0 && combo->isEditable()) combo->setEditText(DisplayText(value));
        return true;
    }
    case ControlKind::DateTimePicker: {
        auto* picker = qobject_cast<QDateTimeEdit*>(control);
        if (const auto dt = value.tryDateTime()) picker->setDateTime(*dt);
        return true;
    }
    default: return false;
    }
}

}  // namespace

int WriteControlValue(QWidget* window, const QString& key, const Value& value, int row, int col, bool callLookup,
                      bool& written) {
    written = false;
    QWidget* control = nullptr;
    if (const int error = FindControl(window, key, control)) return error;
    // Null is turned into an empty text, so writing it empties a text field.
    const Value v = value.isNull() ? Value(QString()) : value;
    const ParsedControlKey parsed = ParseControlKey(key);
    if (!parsed.column.isEmpty()) {
        GridCells* grid = FindGridCells(control);
        if (!grid) return 0;
        // The column comes from the key and the row from the caller. An unknown column still
        // answers 0, and only written tells that nothing landed.
        const int column = grid->findColumn(control, parsed.column);
        if (column < 0) return 0;
        written = grid->setCellValue(control, row, column, v);
        if (callLookup) CallLookup(control, row, column);
        return 0;
    }
    if (!PutPlainValue(control, v)) {
        ShowMessage(QStringLiteral("Classe controllo non prevista"), QString(), PromptIcon::Information);
        return 0;
    }
    written = true;
    if (callLookup) CallLookup(control, -1, -1);
    return 0;
}

int SetControlValue(QWidget* window, const QString& key, const Value& value, int row, int col, bool callLookup) {
    bool written = false;
    return WriteControlValue(window, key, value, row, col, callLookup, written);
}

QWidget* FindForm(const QString& name) {
    const auto matches = [&](const QWidget* w) {
        return w->objectName().compare(name, Qt::CaseInsensitive) == 0 ||
               w->property("Alias").toString().compare(name, Qt::CaseInsensitive) == 0;
    };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // A hidden top-level window counts only if it is a data form. Child widgets must be data
        // forms too, which finds data windows embedded in another window.
        if (matches(top) && (top->isVisible() || AsDataForm(top))) return top;
        for (QWidget* child : top->findChildren<QWidget*>())
            if (AsDataForm(child) && matches(child)) return child;
    }
    return nullptr;
}

}  // namespace velmarp::forms
