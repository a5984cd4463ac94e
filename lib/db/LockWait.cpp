/*
 * Keeps the display in one process-wide slot, created at first use and replaced whole by a later
 * setter call; an empty function there means no reports.
 */
#include "db/LockWait.h"

namespace velmarp::db {

namespace {
LockWaitDisplay& installed() {
    static LockWaitDisplay display;
    return display;
}
}  // namespace

void SetLockWaitDisplay(LockWaitDisplay display) { installed() = std::move(display); }

void ShowLockWait(int waitedMs, int timeoutMs, bool done) {
    if (!installed()) return;
    try {
        installed()(waitedMs, timeoutMs, done);
    } catch (...) {
    }
}

}  // namespace velmarp::db
