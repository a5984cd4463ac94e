#pragma once
// The progress window shown while a write waits for another workstation's
// lock (installed by the program as the data layer's lock-wait display).

namespace velmarp {

void ShowLockWaitWindow(int waitedMs, int timeoutMs, bool done);

}  // namespace velmarp
