#pragma once
// Where a lower subsystem calls a higher one, the program connects them once
// at start-up.

namespace velmarp {

void ConnectSubsystems();

}  // namespace velmarp
