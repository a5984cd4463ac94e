#include "CollectionsCommands.h"

#include "dispatch/Dispatcher.h"
#include "windows/DueDateCommands.h"

namespace velmarp {

void RegisterCollectionsCommands(Dispatcher& d) {
    // The key is lower-cased as a whole; the views upper-case the party type, code and action.
    d.registerCommand(QStringLiteral("contab"), QStringLiteral("scadview"), [](const Command& c) {
        collections::RunScheduleViewKey(c.key.part(2), c.key.part(3));
        return true;
    });
    d.registerCommand(QStringLiteral("contab"), QStringLiteral("scadenzeexec"), [](const Command& c) {
        collections::RunDueDateActionKey(c.key.part(2), c.key.part(3));
        return true;
    });
}

}  // namespace velmarp
