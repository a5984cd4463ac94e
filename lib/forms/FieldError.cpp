#include "forms/FieldError.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>

#include "core/Prompt.h"
#include "forms/FieldColors.h"
#include "forms/FormControls.h"
#include "forms/GridCells.h"
#include "forms/ValidationCodes.h"
#include "text/AccessKeys.h"

namespace velmarp::forms {

namespace {

void SelectExcess(QWidget* control, int maxLength) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setSelection(maxLength, line->text().size() - maxLength);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        QTextCursor c = edit->textCursor();
        c.setPosition(maxLength);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
    }
}

QString CaptionOf(const QLabel* label) {
    QString caption = WithoutAccessKeys(label->text()).trimmed();
    while (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption.trimmed();
}

// The label on the field's left in the layout that holds it (a grid's cell,
// a form's row, the item before it in a box); null when there is none.
QLabel* LabelBeside(QLayout* layout, QWidget* control) {
    if (!layout) return nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(layout))
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(control))) return label;
    const int at = layout->indexOf(control);
    if (at >= 0) {
        QLayoutItem* before = nullptr;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            if (column > 0) before = grid->itemAtPosition(row, column - 1);
        } else if (qobject_cast<QBoxLayout*>(layout) && at > 0) {
            before = layout->itemAt(at - 1);
        }
        auto* label = before ? qobject_cast<QLabel*>(before->widget()) : nullptr;
        // A named label is a panel showing a value, not a caption.
        return label && !IsControl(label) ? label : nullptr;
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QLabel* label = LabelBeside(layout->itemAt(i)->layout(), control)) return label;
    return nullptr;
}

// The caption of the label standing for the field in its window ("Ragione
// sociale"): the label linked to it, else the label on its left; empty when
// it has none.
QString FieldCaption(QWidget* control) {
    if (!control) return QString();
    for (QLabel* label : control->window()->findChildren<QLabel*>())
        if (label->buddy() == control) return CaptionOf(label);
    if (QWidget* parent = control->parentWidget())
        if (QLabel* label = LabelBeside(parent->layout(), control)) return CaptionOf(label);
    return QString();
}

// The fixed message of the code; a required field is named by its caption.
QString CodeMessage(int code, QWidget* control) {
    const QString caption = code == FieldRequired ? FieldCaption(control) : QString();
    if (caption.isEmpty()) return ValidationMessage(code);
    return QStringLiteral("Il valore richiesto è obbligatorio: \"%1\".").arg(caption);
}

}  // namespace

bool ShowFieldError(int code, const QString& message, QWidget* control, int mode) {
    GridCells* grid = FindGridCells(control);
    if (code == FieldValid) {
        // A closed field keeps the look of one that takes no typing.
        if (control && !grid && control->isEnabled()) {
            const QColor bg = BackgroundColor(control);
            if (bg != ButtonFaceColor() && bg != InfoBackgroundColor()) SetBackgroundColor(control, NormalColor());
        }
        return true;
    }
    const QString text = message.isEmpty() ? CodeMessage(code, control) : message;
    if (!text.isEmpty()) ShowMessage(text, ValidationTitle(), PromptIcon::Warning);
    if (!control) return false;
    if (!grid) SetBackgroundColor(control, ErrorColor());
    const bool staysPut = (code == FieldRequired || code == FieldOwnMessage) && mode == ValidateField;
    if (!staysPut) {
        control->setFocus(Qt::OtherFocusReason);
        if (code > FieldTooLongBase) SelectExcess(control, code - FieldTooLongBase);
    }
    if (grid) grid->reopenEditor(control);
    return false;
}

}  // namespace velmarp::forms
