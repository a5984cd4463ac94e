#pragma once
// A pause that keeps the interface alive.

namespace velmarp {

// Returns when that many seconds have passed, processing the interface's
// events meanwhile. Measured on a monotonic clock, so a pause across
// midnight (or a change of the system time) lasts what was asked.
void WaitSeconds(double seconds);

}  // namespace velmarp
