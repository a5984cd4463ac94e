#include "forms/FieldFinishing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>
#include <algorithm>
#include <vector>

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

// The window that holds the focus: a dialog, or the document window of the main window.
QWidget* WorkingWindow() {
    QWidget* area = QApplication::focusWidget();
    while (area && !area->isWindow() && area->windowType() != Qt::SubWindow) area = area->parentWidget();
    return area;
}

// The visible, enabled buttons whose Alt key is `key` in the working window, in the order they were made.
std::vector<QAbstractButton*> ButtonsFor(QWidget* area, const QKeySequence& key) {
    std::vector<QAbstractButton*> found;
    if (!area) return found;
    for (QAbstractButton* b : area->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == key) found.push_back(b);
    return found;
}

// The menu of a menu bar of the document window itself (not the main window's) whose title has the Alt key.
QAction* OwnMenuFor(QWidget* area, const QKeySequence& key, QMenuBar*& bar) {
    if (!area || area->isWindow()) return nullptr;
    for (QMenuBar* b : area->findChildren<QMenuBar*>()) {
        if (!b->isVisible()) continue;
        for (QAction* a : b->actions())
            if (a->menu() && a->isVisible() && a->isEnabled() && QKeySequence::mnemonic(a->text()) == key) {
                bar = b;
                return a;
            }
    }
    return nullptr;
}

// The Alt key of a shortcut that several hold: the window being worked in
// comes before the main menu. One button of its own acts; several take the
// focus in turn; else its own menu of that letter opens. False when the
// window has none of them.
bool TakeAmbiguousKey(const QKeySequence& key) {
    QWidget* area = WorkingWindow();
    const std::vector<QAbstractButton*> buttons = ButtonsFor(area, key);
    if (buttons.size() == 1) {
        if (FinishFieldBefore(buttons.front())) buttons.front()->animateClick();
        return true;
    }
    if (buttons.size() > 1) {
        const auto focused = std::find(buttons.begin(), buttons.end(), QApplication::focusWidget());
        QAbstractButton* next = focused == buttons.end() || focused + 1 == buttons.end() ? buttons.front() : *(focused + 1);
        next->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    QMenuBar* bar = nullptr;
    if (QAction* menu = OwnMenuFor(area, key, bar)) {
        bar->setActiveAction(menu);
        return true;
    }
    return false;
}

class FieldFinisher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Shortcut: {
            auto* shortcut = static_cast<QShortcutEvent*>(event);
            // A main menu's title sharing the letter of a button or a menu of the
            // window being worked in gives way to them.
            if (shortcut->isAmbiguous()) return TakeAmbiguousKey(shortcut->key());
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
