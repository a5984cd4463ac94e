// The maintenance commands on the company database: compaction, repair,
// backup, removal of work tables and the copy sent to support. Each runs only
// after the user confirms.
#include <memory>

#include "app/ShellHost.h"
#include "core/Prompt.h"
#include "companies/MaintenanceCommands.h"
#include "mainwindow/SupportUpload.h"
#include "session/DatabaseLocation.h"
#include "session/Session.h"

namespace velmarp {

namespace {

// The session's company connection, or in a maintenance session one opened for the command.
struct CompanyDatabase {
    db::Connection* connection = nullptr;
    std::unique_ptr<db::Connection> own;
    db::ConnectionSettings settings;
};

CompanyDatabase OpenCompanyDatabase(cApplication& app) {
    CompanyDatabase c;
    c.settings = LocationSettings(app.DBAzienda, BaseDbPasswordSetting());
    if (app.cnn) {
        c.connection = app.cnn.get();
    } else {
        c.own = db::OpenConnection(c.settings);
        c.connection = c.own.get();
    }
    return c;
}

}  // namespace

void ShellHost::registerMaintenanceCommands() {
    for (const char* view : {"compact", "repair", "backup", "deletetmp"})
        dispatcher_.registerCommand(QStringLiteral("manutenzione"), QString::fromLatin1(view), [this](const Command& c) {
            MaintenanceEnvironment env;
            env.closeChildWindows = [this] { return closeChildWindows(); };
            env.serverBackupFolder = session_->environment().folders.dataFolder();
            return RunMaintenanceCommand(c.key.view(), session_->app(), env);
        });
    dispatcher_.registerCommand(QStringLiteral("manutenzione"), QStringLiteral("senddb"), [this](const Command&) {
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
