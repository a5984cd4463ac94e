#pragma once
// The services' command keys: "vendite\docauto", the billing-run window.

namespace velmarp {

class Dispatcher;
class frmMain;

void RegisterServicesCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
