#include "forms/FieldError.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>

#include "core/Prompt.h"
#include "forms/FieldColors.h"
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

// The caption of the label standing for the field in its window ("Ragione
// sociale"); empty when it has none.
QString FieldCaption(QWidget* control) {
    if (!control) return QString();
    for (QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (label->buddy() != control) continue;
        QString caption = WithoutAccessKeys(label->text()).trimmed();
        while (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
        return caption.trimmed();
    }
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
        if (control && !grid) {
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
