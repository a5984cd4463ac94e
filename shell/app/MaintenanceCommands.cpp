// The maintenance commands on the company database: compaction, repair and
// the copy sent to support. Each runs only after the user confirms.
#include <memory>

#include "app/ShellHost.h"
#include "core/Prompt.h"
#include "db/schema/SchemaTools.h"
#include "errors/ErrorReporter.h"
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

bool Confirm(const QString& question) { return AskYesNo(question, QStringLiteral("Manutenzione archivio")); }

}  // namespace

void ShellHost::registerMaintenanceCommands() {
    auto maintenance = [this](const char* question, db::MaintenanceResult (*run)(db::Connection&),
                              const char* success) {
        return [this, question, run, success](const Command&) {
            if (!Confirm(QString::fromUtf8(question))) return true;
            CompanyDatabase company = OpenCompanyDatabase(session_->app());
            const db::MaintenanceResult result = run(*company.connection);
            if (result.ok) ShowMessage(QString::fromUtf8(success), QStringLiteral("Manutenzione archivio"));
            else ShowMessage(result.summary, QStringLiteral("Manutenzione archivio"), PromptIcon::Error);
            return true;
        };
    };
    dispatcher_.registerCommand(QStringLiteral("manutenzione"), QStringLiteral("compact"),
                                maintenance("Procedere con la compattazione dell' archivio dell'azienda?",
                                            &db::CompactArchive, "L'archivio è stato compattato con successo!"));
    dispatcher_.registerCommand(QStringLiteral("manutenzione"), QStringLiteral("repair"),
                                maintenance("Procedere con il ripristino dell'archivio dell'azienda?",
                                            &db::RepairArchive, "L'archivio è stato ripristinato con successo!"));
    dispatcher_.registerCommand(QStringLiteral("manutenzione"), QStringLiteral("senddb"), [this](const Command&) {
        if (!Confirm(QStringLiteral("Procedere con l'invio dell'archivio via FTP?"))) return true;
        cApplication& app = session_->app();
        CompanyDatabase company = OpenCompanyDatabase(app);
        FTPSendDataBase(*company.connection, company.settings, session_->session().IDAzienda,
                        ReadSupportFtpSettings(session_->session().IniFile),
                        [&app](const QString& text) { app.AppMsg(text); });
        return true;
    });
}

}  // namespace velmarp
