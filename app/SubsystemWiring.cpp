#include "SubsystemWiring.h"

#include "RegistriesCommands.h"
#include "billing/DueDateGenerator.h"
#include "dispatch/Dispatcher.h"
#include "duedates/SavedDocumentDueDates.h"
#include "mainwindow/frmMain.h"
#include "records/ServicesContext.h"

namespace velmarp {

void ConnectSubsystems() {
    // The billing run's documents get their due dates from the collections engine.
    services::SetDueDateGenerator([](const services::ServicesContext& context, int esercizio, long long numero) {
        return collections::DueDatesForSavedDocument(context.documents, esercizio, numero);
    });
}

void RegisterSubsystemCommands(Dispatcher& dispatcher, frmMain& window) {
    registries::registerCommands(
        [&dispatcher](const QString& group, const QString& view, registries::CommandRun run) {
            dispatcher.registerCommand(group, view, [run](const Command& c) {
                QStringList arguments;
                for (int i = 2; i < c.key.partCount(); ++i) arguments << c.key.part(i);
                return run(arguments);
            });
        },
        [&window](QWidget* form) { window.openChild(form); });
}

}  // namespace velmarp
