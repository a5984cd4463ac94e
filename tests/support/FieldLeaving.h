#pragma once
// A field left as Tab leaves it: its window sees it lose the focus and runs
// the check it runs at every finish of the field.

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace velmarp::test {

inline void LeaveField(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
    QApplication::processEvents();
}

}  // namespace velmarp::test
