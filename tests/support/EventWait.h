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

// Lets the pending events through, deletes what was closed meanwhile and
// lets through what the deletions posted.
inline void Settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

}  // namespace velmarp::test
