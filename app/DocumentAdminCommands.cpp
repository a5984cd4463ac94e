/*
 * Connects the document administration keys to their windows and to the renumbering engine. The
 * two list editors are child windows that stay open and are reused, the counters share one modal
 * dialog, and renumbering opens no window of its own here. A window is made only while a company
 * is open.
 */
#include "DocumentAdminCommands.h"

#include <QPointer>

#include "ProgramHost.h"
#include "admin/AdminContext.h"
#include "admin/DocRenumber.h"
#include "admin/RegistrationCounter.h"
#include "admin/frmDocMgr.h"
#include "admin/frmNumMag.h"
#include "admin/frmTipiDoc2.h"
#include "core/Prompt.h"
#include "dispatch/Dispatcher.h"
#include "mainwindow/frmMain.h"

namespace velmarp {

namespace {

// Tells the user when no company is open, so a caller just returns on false without a message of
// its own.
bool companyOpen() {
    if (host::Host().CompanyConnection()) return true;
    ShowMessage(QStringLiteral("Nessuna azienda aperta."), QStringLiteral("Esecuzione procedura"));
    return false;
}

}  // namespace

void RegisterDocumentAdminCommands(Dispatcher& dispatcher, frmMain& window) {
    dispatcher.registerCommand(QStringLiteral("vendite"), QStringLiteral("tipidoc"), [&window](const Command&) {
        // The QPointer turns null when the window is destroyed, so the next use of the key makes a
        // new one. The company is checked only when a window has to be made.
        static QPointer<documents::frmTipiDoc2> open;
        if (!open) {
            if (!companyOpen()) return true;
            open = new documents::frmTipiDoc2(*host::Host().CompanyConnection());
            window.openChild(open);
        }
        // Runs for a new window and for one already open.
        open->Init();
        return true;
    });
    dispatcher.registerCommand(QStringLiteral("vendite"), QStringLiteral("docmgr"), [&window](const Command&) {
        static QPointer<documents::frmDocMgr> open;
        if (!open) {
            if (!companyOpen()) return true;
            open = new documents::frmDocMgr;
            window.openChild(open);
        }
        open->Init();
        return true;
    });
    for (const char* key : {"magazzino\\numerazione", "contab\\numregriba", "contab\\numregass"}) {
        const QString k = QString::fromLatin1(key);
        // Splits the key at the backslash: "contab\numregriba" is registered as "contab" and
        // "numregriba".
        dispatcher.registerCommand(k.section(QLatin1Char('\\'), 0, 0), k.section(QLatin1Char('\\'), 1, 1),
                                   [&window, k](const Command&) {
                                       // The three registrations share this lambda's body and so
                                       // this one pointer: while the dialog is open for one
                                       // counter, the key of another brings that same dialog
                                       // forward.
                                       static QPointer<documents::frmNumMag> open;
                                       if (open) {
                                           open->Init();  // only brought to the front
                                           return true;
                                       }
                                       if (!companyOpen()) return true;
                                       documents::frmNumMag dialog(&window);
                                       // The dialog lives on the stack; its destruction at the end
                                       // of the call clears the pointer again.
                                       open = &dialog;
                                       // The lookup's result is dereferenced directly, so each key
                                       // in the list above needs an entry there.
                                       dialog.Mode = documents::RegistrationCounterOfKey(k)->mode;
                                       dialog.Init();
                                       dialog.exec();
                                       return true;
                                   });
    }
    dispatcher.registerCommand(QStringLiteral("vendite"), QStringLiteral("doccambianumero"), [](const Command& c) {
        bool yearOk = false, numberOk = false;
        const int esercizio = c.key.part(2).toInt(&yearOk);
        const long long numero = c.key.part(3).toLongLong(&numberOk);
        // A missing or non-numeric part makes the key false. The company is checked last, so a
        // malformed key brings up no message about it.
        if (!yearOk || !numberOk || !companyOpen()) return false;
        // Only a renumbered document makes the key true: the editor that asked is cleared then alone.
        return documents::DocCambiaNumero(documents::OpenCompanyContext(), esercizio, numero) ==
               documents::RenumberDone;
    });
}

}  // namespace velmarp
