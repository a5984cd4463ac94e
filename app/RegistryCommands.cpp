/*
 * Adapts the registries' registration callback to the dispatcher and the main window, so that the
 * registries get plain argument lists and a way to open forms.
 */
#include "RegistryCommands.h"

#include "RegistriesCommands.h"
#include "dispatch/Dispatcher.h"
#include "mainwindow/frmMain.h"

namespace velmarp {

void RegisterRegistryCommands(Dispatcher& dispatcher, frmMain& window) {
    registries::registerCommands(
        [&dispatcher](const QString& group, const QString& view, registries::CommandRun run) {
            dispatcher.registerCommand(group, view, [run](const Command& c) {
                QStringList arguments;
                // Parts 0 and 1 are the group and the view, so a key of four parts passes on two
                // arguments.
                for (int i = 2; i < c.key.partCount(); ++i) arguments << c.key.part(i);
                return run(arguments);
            });
        },
        [&window](QWidget* form) { window.openChild(form); });
}

}  // namespace velmarp
