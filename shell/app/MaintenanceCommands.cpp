// The maintenance commands on the company database: compaction, repair,
// backup, removal of work tables and the copy sent to support. Each runs only
// after the user confirms.
#include "KeyRights.h"
#include "app/ShellHost.h"
#include "core/Prompt.h"
#include "companies/MaintenanceCommands.h"
#include "mainwindow/SupportUpload.h"
#include "session/Session.h"

namespace velmarp {

void ShellHost::registerMaintenanceCommands() {
    for (const char* view : {"compact", "repair", "backup", "deletetmp"})
        dispatcher_.registerCommand(QStringLiteral("manutenzione"), QString::fromLatin1(view), [this](const Command& c) {
            return RunMaintenanceCommand(c.key.view(), session_->app(), maintenanceEnvironment());
        });
    dispatcher_.registerCommand(QStringLiteral("manutenzione"), QStringLiteral("senddb"), [this](const Command&) {
        if (!host::CheckMayWrite(QStringLiteral("manutenzione\\senddb"), QStringLiteral("Manutenzione archivio")))
            return true;
        if (!AskYesNo(QStringLiteral("Procedere con l'invio dell'archivio via FTP?"), QStringLiteral("Manutenzione archivio")))
            return true;
        cApplication& app = session_->app();
        CompanyDatabase company = OpenCompanyDatabase(app);
        FTPSendDataBase(*company.connection, company.settings, session_->session().IDAzienda,
                        ReadSupportFtpSettings(session_->session().IniFile),
                        [&app](const QString& text) { app.AppMsg(text); });
        return true;
    });
}

}  // namespace velmarp
