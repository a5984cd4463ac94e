#pragma once
// The services' command keys: "vendite\docauto", the billing-run window;
// "zaru\servizi\" + view [+ "\" + code or "*"] and "zaru\servizibyid\" + ID,
// the services register.

namespace velmarp {

class Dispatcher;
class frmMain;

void RegisterServicesCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
