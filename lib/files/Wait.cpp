/*
 * Pauses inside a local event loop, so other handlers can run, and even call this again, before it
 * returns.
 */
#include "files/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velmarp {

void WaitSeconds(double seconds) {
    // Negative, infinite and NaN values become 0, which handles pending events once; long waits
    // are capped at 2147483647 ms, about 24 days.
    const double asked = std::isfinite(seconds) && seconds > 0 ? seconds * 1000.0 : 0.0;
    const int milliseconds = int(std::lround(std::min(asked, double(std::numeric_limits<int>::max()))));
    if (milliseconds == 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace velmarp
