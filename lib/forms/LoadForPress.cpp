#include "forms/LoadForPress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace velmarp::forms {

LoadForPress::~LoadForPress() { end(); }

bool LoadForPress::focusOnButton() { return qobject_cast<QAbstractButton*>(QApplication::focusWidget()) != nullptr; }

void LoadForPress::hold() {
    end();
    held_ = true;
    // The press under way (its release, its click) is still to come: the watch starts once it is over.
    QTimer::singleShot(0, this, [this] {
        if (!held_ || watching_) return;
        qApp->installEventFilter(this);
        watching_ = true;
    });
}

bool LoadForPress::take() {
    const bool held = held_;
    end();
    return held;
}

void LoadForPress::end() {
    held_ = false;
    if (watching_ && qApp) qApp->removeEventFilter(this);
    watching_ = false;
}

bool LoadForPress::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:  // a key that presses a button by its letter comes as a shortcut
    case QEvent::Shortcut: end(); break;
    default: break;
    }
    return false;
}

}  // namespace velmarp::forms
