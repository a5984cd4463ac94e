/*
 * Carries out the maintenance commands on the open company's database. RunMaintenanceCommand
 * checks the right to write, asks for confirmation and passes the work on to the matching
 * function. Compacting, repairing and clearing work tables go through OpenCompanyDatabase, while
 * the backup works from the database's location and password. Exceptions caught during the work
 * are shown to the user and turned into a false result.
 */
#include "companies/MaintenanceCommands.h"

#include "Catalogues.h"
#include "KeyRights.h"
#include "app/cApplication.h"
#include "db/ArchiveBackup.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/WorkTables.h"
#include "db/schema/SchemaTools.h"
#include "errors/ErrorReporter.h"
#include "session/DatabaseLocation.h"
#include "session/Session.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Esecuzione procedura");

// Compacts or repairs, depending on the flag. On success the caller's text is shown; otherwise the
// summary, followed by one line for each finding.
bool maintain(cApplication& app, bool repair, const QString& done) {
    try {
        const CompanyDatabase company = OpenCompanyDatabase(app);
        db::Connection& c = *company.connection;
        const db::MaintenanceResult result = repair ? db::RepairArchive(c) : db::CompactArchive(c);
        QString text = result.ok ? done : result.summary;
        if (!result.ok && !result.findings.isEmpty()) text += QLatin1Char('\n') + result.findings.join(QLatin1Char('\n'));
        ShowMessage(text, kTitle, result.ok ? PromptIcon::Information : PromptIcon::Warning);
        return result.ok;
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return false;
    }
}

}  // namespace

// Borrows the session's connection when there is one and otherwise opens its own. The result must
// stay in scope as long as its connection is used, because `own` closes the opened one when it is
// destroyed. Moving the struct is fine: the connection object itself stays where it is.
CompanyDatabase OpenCompanyDatabase(cApplication& app) {
    CompanyDatabase c;
    c.settings = app.serverPasswords().settingsFor(app.DBAzienda);
    if (app.cnn) {
        c.connection = app.cnn.get();
    } else {
        c.own = db::OpenConnection(c.settings);
        // A connection opened here has no catalogue yet, so it is given the company one.
        c.own->setCatalogue(&schema::CompanyCatalogue());
        c.connection = c.own.get();
    }
    return c;
}

bool BackupOpenCompany(cApplication& app, const MaintenanceEnvironment& env, QString* backupFile) {
    QString made;
    // Without a callback there are no windows to close and the backup goes ahead. When a window
    // refuses, `made` stays empty.
    if (!env.closeChildWindows || env.closeChildWindows()) {
        try {
            made = BackupDatabase(app.DBAzienda, app.serverPasswords().passwordFor(app.DBAzienda), env.serverBackupFolder);
        } catch (const std::exception& e) {
            MngError(e, QStringLiteral("Backup archivio azienda"));
        }
    }
    // An empty name covers a refused window, an exception already shown and a backup that returned
    // no file. All three end with the same message, and *backupFile is left untouched.
    if (made.isEmpty()) {
        ShowMessage(QStringLiteral("Copia di sicurezza non eseguita"), kTitle, PromptIcon::Error);
        return false;
    }
    ShowMessage(QStringLiteral("Copia di sicurezza eseguita correttamente!\n(è stato generato il file %1)").arg(made), kTitle);
    if (backupFile) *backupFile = made;
    return true;
}

bool AskBackup(cApplication& app, const MaintenanceEnvironment& env) {
    const PromptAnswer answer = ShowMessage(
        QStringLiteral("Prima di procedere con l'elaborazione è consigliabile eseguire una copia di backup degli "
                       "archivi dell'azienda.\r\nSi desidera lanciare direttamente la procedura di backup degli "
                       "archivi?"),
        QStringLiteral("Copia di sicurezza degli archivi"), PromptIcon::Information, PromptButtons::YesNoCancel);
    if (answer == PromptAnswer::Cancel) return false;
    // BackupOpenCompany shows its own outcome, which does not change the answer here: only Cancel
    // stops the caller.
    if (answer == PromptAnswer::Yes) BackupOpenCompany(app, env);
    return true;
}

bool DeleteTempTables(cApplication& app) {
    try {
        const db::SchemaCatalogue& catalogue = schema::CompanyCatalogue();
        const CompanyDatabase company = OpenCompanyDatabase(app);
        db::Connection& c = *company.connection;
        for (const QString& table : c.tableNames()) {
            if (!db::IsWorkTable(table)) continue;
            const db::TableDef* def = catalogue.table(table);
            // A table counts as the catalogue's own only if it is defined there and marked as a
            // work table. Those keep their structure and lose their rows; the others are removed,
            // with the name quoted by the dialect.
            if (def && def->workTable)
                c.execute(QStringLiteral("DELETE FROM ") + table);
            else
                c.execute(QStringLiteral("DROP TABLE ") + c.dialect().identifier(table));
        }
        return true;
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return false;
    }
}

// True means that the command was dealt with, not that it succeeded: a refused right, a "No" and a
// failed action also answer true.
bool RunMaintenanceCommand(const QString& view, cApplication& app, const MaintenanceEnvironment& env) {
    // Lower case makes the comparison ignore case and also forms the name of the right: "Compact"
    // is checked as "manutenzione\compact".
    const QString v = view.toLower();
    if (!host::CheckMayWrite(QStringLiteral("manutenzione\\") + v, kTitle)) return true;
    const auto ask = [](const QString& question) { return AskYesNo(question, kTitle); };
    if (v == QStringLiteral("compact")) {
        if (ask(QStringLiteral("Procedere con la compattazione dell'archivio dell'azienda?")))
            maintain(app, false, QStringLiteral("L'archivio è stato compattato con successo!"));
    } else if (v == QStringLiteral("repair")) {
        if (ask(QStringLiteral("Procedere con il ripristino dell'archivio dell'azienda?")))
            maintain(app, true, QStringLiteral("L'archivio è stato ripristinato con successo!"));
    } else if (v == QStringLiteral("backup")) {
        if (ask(QStringLiteral("Procedere con la copia di sicurezza dell'archivio dell'azienda?")))
            BackupOpenCompany(app, env);
    } else if (v == QStringLiteral("deletetmp")) {
        if (!ask(QStringLiteral("Procedere con l'eliminazione di tutte le tabelle temporanee?"))) return true;
        if (DeleteTempTables(app))
            ShowMessage(QStringLiteral("Rimozione delle tabelle temporanee eseguita con successo!"), kTitle);
        else
            ShowMessage(QStringLiteral("Rimozione delle tabelle temporanee non eseguita!"), kTitle, PromptIcon::Warning);
    } else {
        return false;
    }
    return true;
}

}  // namespace velmarp
