#pragma once
// Where a lower subsystem calls a higher one, the program connects them once
// at start-up, and registers the subsystems' command keys on the dispatcher.

namespace velmarp {

class Dispatcher;

void ConnectSubsystems();
// The keys of the collections: "contab\scadview" and "contab\scadenzeexec".
void RegisterSubsystemCommands(Dispatcher& dispatcher);

}  // namespace velmarp
