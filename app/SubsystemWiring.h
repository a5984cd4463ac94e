#pragma once
// Where a lower subsystem calls a higher one, the program connects them once
// at start-up, and registers their command keys.

namespace velmarp {

class Dispatcher;
class frmMain;

void ConnectSubsystems();
// The command keys of the subsystems below the shell, on the main window's
// dispatcher; their windows open in the main window's area.
void RegisterSubsystemCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
