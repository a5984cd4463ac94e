#include "SubsystemWiring.h"

#include "billing/DueDateGenerator.h"
#include "dispatch/Dispatcher.h"
#include "duedates/SavedDocumentDueDates.h"
#include "records/ServicesContext.h"
#include "windows/DueDateCommands.h"

namespace velmarp {

void ConnectSubsystems() {
    // The billing run's documents get their due dates from the collections engine.
    services::SetDueDateGenerator([](const services::ServicesContext& context, int esercizio, long long numero) {
        return collections::DueDatesForSavedDocument(context.documents, esercizio, numero);
    });
}

void RegisterSubsystemCommands(Dispatcher& d) {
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
