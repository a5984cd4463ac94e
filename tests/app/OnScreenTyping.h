#pragma once
// Fields and buttons worked as a user works them on a real X display: a
// click into a field and the keys, a button's Alt key or a click on it.

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ProgramSession.h"
#include "forms/ControlAddress.h"
#include "support/EventWait.h"
#include "support/UserInput.h"

namespace velmarp::test {

inline QWidget* FieldOf(QWidget* window, const QString& key) {
    QWidget* found = nullptr;
    forms::FindControl(window, key, found);
    return found;
}

inline QPushButton* ButtonOf(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// Types into a field as a user does: a click into it, its text selected, the keys.
inline void TypeInto(QWidget* field, const QString& text) {
    ClickAt(field);
    WaitUntil([field] { return field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()); });
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, text);
}

// The letter after the "&" of the button's text, as the key Alt goes with.
inline Qt::Key AltKeyOf(const QAbstractButton* button) {
    const QString text = button->text();
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at < 0 || at + 1 >= text.size() ? Qt::Key_unknown : Qt::Key(text.at(at + 1).toUpper().unicode());
}

// Presses the button by its Alt key where the focus is, waiting until the
// press is over (the button, and its window, may be gone once it acted).
inline void PressAltKeyOf(QPushButton* button) {
    QWidget* at = QApplication::focusWidget();
    const QPointer<QPushButton> pressed(button);
    QTest::keyClick(at ? at : button->window(), AltKeyOf(button), Qt::AltModifier);
    WaitUntil([pressed] { return !pressed || !pressed->isDown(); });
}

// A session whose windows are opened by their menu keys and closed again.
class OnScreenSession : public ProgramSession {
protected:
    // The window the key opens, once it is the active one; null when none opened.
    QWidget* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        Settle();
        QMdiSubWindow* active = window_.mdiArea()->activeSubWindow();
        return active ? active->widget() : nullptr;
    }
    // Closes every window; the editor asks whether to leave its document as stored: yes.
    void closeAll() {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList()) {
            prompter_.answers = {PromptAnswer::Yes};
            sub->close();
        }
        prompter_.answers.clear();
        Settle();
    }
    // Works a modal dialog that `start` opens: `work` gets it once it has the focus.
    void inDialog(const std::function<void()>& start, const std::function<void(QDialog*)>& work) {
        bool worked = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !WaitUntil([dialog] { return QApplication::activeWindow() == dialog; })) return;
            worked = true;
            work(dialog);
            // What the work left open is left by its "Esci".
            if (dialog->isVisible()) dialog->reject();
        });
        start();
        EXPECT_TRUE(worked) << "the dialog opened";
    }
};

}  // namespace velmarp::test
