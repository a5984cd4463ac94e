#include "CollectionsCommands.h"

#include "dispatch/Dispatcher.h"
#include "windows/DueDateCommands.h"
#include "windows/frmScadView.h"

namespace velmarp {

void RegisterCollectionsCommands(Dispatcher& d) {
    // The key is lower-cased as a whole; the views upper-case the party type, code and action.
    // The catalogue lists the schedule by its pages: the key is read at the
    // level of the page it opens, the clients' one when it names none.
    d.registerCommand(
        QStringLiteral("contab"), QStringLiteral("scadview"),
        [](const Command& c) {
            collections::RunScheduleViewKey(c.key.part(2), c.key.part(3));
            return true;
        },
        [](const CommandKey& key) {
            return collections::ScheduleViewPageKey(key.part(2) == QLatin1String("f") ? QStringLiteral("for")
                                                                                       : QStringLiteral("cli"));
        });
    d.registerCommand(QStringLiteral("contab"), QStringLiteral("scadenzeexec"), [](const Command& c) {
        collections::RunDueDateActionKey(c.key.part(2), c.key.part(3));
        return true;
    });
}

}  // namespace velmarp
