#pragma once
// Lets events through: until a condition holds, for the tests on a real X
// display where showing, focusing and painting take the server's time, or
// once, with the windows closed meanwhile deleted.

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

namespace velmarp::test {

// True once `done` holds; false when it still does not after `milliseconds`.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// Shows the main window at a common screen's size and waits until it is the
// active window; false when it does not become so.
inline bool ShowActive(QWidget& window) {
    window.setGeometry(0, 0, 1366, 768);
    window.show();
    window.activateWindow();
    return WaitUntil([&] { return QApplication::activeWindow() == &window; });
}

// True when the display shows `window` at its middle: no other window covers it there.
inline bool ShownInFront(QWidget& window) {
    QWidget* shown = QApplication::widgetAt(window.mapToGlobal(window.rect().center()));
    return shown && (shown == &window || window.isAncestorOf(shown));
}

// Lets the pending events through, deletes what was closed meanwhile and
// lets through what the deletions posted.
inline void Settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

}  // namespace velmarp::test
