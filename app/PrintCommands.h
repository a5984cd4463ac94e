#pragma once
// The print windows' command keys and the print context they read.

namespace velmarp {

class Dispatcher;
class Session;
class frmMain;

// Installs the provider of the print context from the session.
void InstallPrintContext(Session& session);
void RegisterPrintCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
