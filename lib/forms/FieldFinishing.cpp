#include "forms/FieldFinishing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>

#include "forms/DataForm.h"

namespace velmarp::forms {

namespace {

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

// The one visible, enabled button whose Alt key is `key` in the window (or
// the document window of the main window) that holds the focus; null when
// there is none or more than one.
QAbstractButton* SoleButtonFor(const QKeySequence& key) {
    QWidget* area = QApplication::focusWidget();
    while (area && !area->isWindow() && area->windowType() != Qt::SubWindow) area = area->parentWidget();
    if (!area) return nullptr;
    QAbstractButton* found = nullptr;
    for (QAbstractButton* b : area->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || QKeySequence::mnemonic(b->text()) != key) continue;
        if (found) return nullptr;
        found = b;
    }
    return found;
}

class FieldFinisher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Shortcut: {
            auto* shortcut = static_cast<QShortcutEvent*>(event);
            if (shortcut->isAmbiguous()) {
                // A main menu's title sharing the letter of a button of the window being worked
                // in gives way to the button; two buttons sharing it only take the focus in turn.
                QAbstractButton* own = SoleButtonFor(shortcut->key());
                if (!own) return false;
                if (FinishFieldBefore(own)) own->animateClick();
                return true;
            }
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (!button || !button->isEnabled()) return false;
            return !FinishFieldBefore(button);
        }
        case QEvent::KeyPress: {
            // Reaches the dialog itself only when the field that had it let it through; a
            // dialog of fields only (a list or a message box has none to finish).
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && !AsDataForm(dialog)) dialog = nullptr;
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
    if (!field || field == button || field->window() != button->window() || !FinishesFieldLeft(button)) return true;
    // A grid's cell is edited in a box of its own, which a refused cell opens afresh.
    QAbstractItemView* grid = nullptr;
    for (QWidget* w = field->parentWidget(); w && !grid; w = w->parentWidget()) grid = qobject_cast<QAbstractItemView*>(w);
    // Leaving the field runs its check; a field that refuses its value takes the focus back.
    button->setFocus(Qt::ShortcutFocusReason);
    QWidget* now = QApplication::focusWidget();
    return now != field && !(grid && now && grid->isAncestorOf(now));
}

void LeavesFieldUnfinished(QAbstractButton* button) { button->setProperty("CausesValidation", false); }

bool FinishesFieldLeft(const QWidget* next) {
    if (!next) return true;
    const QVariant property = next->property("CausesValidation");
    return !property.isValid() || property.toBool();
}

}  // namespace velmarp::forms
