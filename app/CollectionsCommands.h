#pragma once
// The collections' command keys: "contab\scadview" [\ party type \ code]
// (the schedule view) and "contab\scadenzeexec\" + action + "\" +
// instalment identifiers (the due-date actions).

namespace velmarp {

class Dispatcher;

void RegisterCollectionsCommands(Dispatcher& dispatcher);

}  // namespace velmarp
