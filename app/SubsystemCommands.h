#pragma once
// The command keys of the subsystems below the shell, registered on the main
// window's dispatcher; their windows open in the main window's area.

namespace velmarp {

class Dispatcher;
class frmMain;

void RegisterSubsystemCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
