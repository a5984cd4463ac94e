#pragma once
// The withholding-tax window's command keys: "contab\modf24",
// "contab\regf24", "contab\certificazioni" and "zaru\certif".

namespace velmarp {

class Dispatcher;
class frmMain;

void RegisterWithholdingCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
