#pragma once
// What a workstation shows while a write of its own waits for the write lock
// that another one holds (SQLite: the whole file). The layer waits in short
// steps up to the connection's busy timeout and reports each step; when the
// wait ends, either way, it reports once more with `done`. Nothing is shown
// until the program installs a display.

#include <functional>

namespace velmarp::db {

using LockWaitDisplay = std::function<void(int waitedMs, int timeoutMs, bool done)>;

void SetLockWaitDisplay(LockWaitDisplay display);
// Calls the display; a failure of the display is swallowed (the wait goes on).
void ShowLockWait(int waitedMs, int timeoutMs, bool done);

}  // namespace velmarp::db
