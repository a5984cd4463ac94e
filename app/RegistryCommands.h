#pragma once
// The registries' command keys (client card, destinations, coded tables),
// registered on the main window's dispatcher; their windows open in the main
// window's area.

namespace velmarp {

class Dispatcher;
class frmMain;

void RegisterRegistryCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
