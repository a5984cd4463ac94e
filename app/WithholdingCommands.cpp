/*
 * Opens one window class from four keys, which differ only in the mode number handed to the form;
 * another key takes another row in the table.
 */
#include "WithholdingCommands.h"

#include "ProgramHost.h"
#include "dispatch/Dispatcher.h"
#include "mainwindow/frmMain.h"
#include "withholding/frmMngF24.h"

namespace velmarp {

void RegisterWithholdingCommands(Dispatcher& dispatcher, frmMain& window) {
    struct Key {
        const char* group;
        const char* view;
        int mode;
    };
    const Key keys[] = {{"contab", "modf24", 0}, {"contab", "regf24", 1}, {"contab", "certificazioni", 2},
                        {"zaru", "certif", 3}};
    // The mode is copied into the lambda because the table is gone once registration returns.
    for (const Key& k : keys)
        dispatcher.registerCommand(QString::fromLatin1(k.group), QString::fromLatin1(k.view),
                                   [&window, mode = k.mode](const Command&) {
                                       if (!host::Host().CompanyConnection()) return false;
                                       // A new window for each command.
                                       auto* form = new collections::frmMngF24;
                                       // The mode is set before openChild receives the callback,
                                       // so Init() finds it already in place whenever it is run.
                                       form->Mode = mode;
                                       window.openChild(form, [form] { form->Init(); });
                                       return true;
                                   });
}

}  // namespace velmarp
