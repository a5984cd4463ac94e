/*
 * Connects a session and its shell to the subsystems. The constructor registers the command keys
 * on the shell's dispatcher and installs the program host, the import upgrade and the form hooks;
 * the destructor withdraws these last three. Commands and callbacks hold the session by reference,
 * so it must outlive their use.
 */
#include "SubsystemWiring.h"

#include "CollectionsCommands.h"
#include "DocumentAdminCommands.h"
#include "DocumentCommands.h"
#include "DocumentMembers.h"
#include "EinvoiceCommands.h"
#include "ImportedCompanyUpgrade.h"
#include "PrintCommands.h"
#include "prints/PrintContext.h"
#include "RegistryCommands.h"
#include "ServicesCommands.h"
#include "WithholdingCommands.h"
#include "ServicesImportCommands.h"
#include "app/ShellHost.h"
#include "app/cApplication.h"
#include "core/InputBox.h"
#include "mainwindow/frmMain.h"
#include "records/DocumentStates.h"
#include "session/Session.h"
#include "upgrade/ImportUpgradeHook.h"

namespace velmarp {

namespace {

void registerDocumentCommands(Session& session, ShellHost& shell) {
    // Lock or unlock a document with its rows: "vendite\bloccadettaglio\<year>\<number>".
    for (const bool lock : {true, false}) {
        // lock is captured by value because the loop variable is gone when a key is carried out:
        // the first turn registers the locking key, the second the unlocking one.
        shell.dispatcher().registerCommand(
            QStringLiteral("vendite"), lock ? QStringLiteral("bloccadettaglio") : QStringLiteral("sbloccadettaglio"),
            [&session, lock](const Command& c) {
                // Without a connection the command answers false and no document is touched. A
                // fourth part that is not a number becomes document 0.
                if (!session.app().cnn) return false;
                return documents::BloccoSbloccoDocumento(DocumentsOf(session), lock, c.key.number(2),
                                                         c.key.part(3).toLongLong(), InputBox);
            });
    }
}

}  // namespace

// objects_ is declared before host_, so it already exists when host_ is given it, and it is
// destroyed after it. Keep that order in the class.
ProgramWiring::ProgramWiring(Session& session, ShellHost& shell) : host_(session, shell, objects_) {
    RegisterCompanySteps(session, objects_);
    registerDocumentCommands(session, shell);
    RegisterDocumentCommands(shell.dispatcher(), shell.window());
    RegisterDocumentAdminCommands(shell.dispatcher(), shell.window());
    RegisterRegistryCommands(shell.dispatcher(), shell.window());
    RegisterServicesCommands(shell.dispatcher(), shell.window());
    RegisterCollectionsCommands(shell.dispatcher());
    RegisterEinvoiceCommands(shell.dispatcher());
    RegisterWithholdingCommands(shell.dispatcher(), shell.window());
    RegisterServicesImportCommands(shell.dispatcher(), shell.window());
    RegisterPrintCommands(shell.dispatcher(), shell.window());
    InstallPrintContext(session);
    RegisterDocumentMembers(session);
    host::SetProgramHost(&host_);
    // Translates the updater's result into the host's own type. The program folder is read when
    // the upgrade runs, not when the callback is installed.
    host::SetImportUpgrade([&session](const db::ConnectionSettings& database) {
        const updater::CompanyUpgradeResult r = updater::UpgradeImportedCompany(
            database, QStringLiteral("Importazione archivio azienda"), session.app().programFolder());
        return host::CompanyUpgradeOutcome{r.succeeded(), r.error, r.log};
    });
    forms::SetFormHookHandler(&hooks_);
}

// Members are destroyed after this body has run, so the pointers to hooks_ and host_ are withdrawn
// while both still exist.
ProgramWiring::~ProgramWiring() {
    reports::SetPrintContextProvider({});
    forms::SetFormHookHandler(nullptr);
    host::SetImportUpgrade({});
    host::SetProgramHost(nullptr);
}

}  // namespace velmarp
