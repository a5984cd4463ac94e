#include "forms/FieldFinishing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>

namespace velmarp::forms {

namespace {

bool CausesValidation(const QWidget* button) {
    const QVariant property = button->property("CausesValidation");
    return !property.isValid() || property.toBool();
}

// The button a dialog presses for this key when no field took it: its
// default button for Enter (as QDialog finds it), none otherwise.
QPushButton* PressedByEnter(QDialog* dialog, const QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return nullptr;
    const bool plain = key->modifiers() == Qt::NoModifier ||
                       (key->modifiers() == Qt::KeypadModifier && key->key() == Qt::Key_Enter);
    if (!plain) return nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible()) return b->isEnabled() ? b : nullptr;
    return nullptr;
}

class FieldFinisher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Shortcut: {
            auto* button = qobject_cast<QAbstractButton*>(watched);
            // Two buttons sharing the letter only take the focus in turn: the field is left then.
            if (!button || !button->isEnabled() || static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
            return !FinishFieldBefore(button);
        }
        case QEvent::KeyPress: {
            // Reaches the dialog itself only when the field that had it let it through.
            auto* dialog = qobject_cast<QDialog*>(watched);
            QPushButton* button = dialog ? PressedByEnter(dialog, static_cast<QKeyEvent*>(event)) : nullptr;
            return button && !FinishFieldBefore(button);
        }
        default: return false;
        }
    }
};

}  // namespace

void FinishFieldsBeforeButtons(QCoreApplication& app) {
    static QPointer<QCoreApplication> installedOn;
    if (installedOn == &app) return;
    app.installEventFilter(new FieldFinisher(&app));
    installedOn = &app;
}

bool FinishFieldBefore(QAbstractButton* button) {
    QWidget* field = QApplication::focusWidget();
    if (!field || field == button || field->window() != button->window() || !CausesValidation(button)) return true;
    // Leaving the field runs its check; a field that refuses its value takes the focus back.
    button->setFocus(Qt::ShortcutFocusReason);
    return QApplication::focusWidget() != field;
}

}  // namespace velmarp::forms
