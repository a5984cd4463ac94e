#pragma once
// The services imports reached from the menus: "zaru\serviziauto" (periodic
// services from the clients' price lists), "zaru\importentratel" (tax-agency
// channel files) and "zaru\utilita" (payroll summaries).

namespace velmarp {

class Dispatcher;
class frmMain;

void RegisterServicesImportCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
