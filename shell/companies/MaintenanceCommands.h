#pragma once
// The maintenance actions on the open company's database (command group
// "manutenzione") and the offer of a backup before a long processing step.
// Each action asks its question first and runs only on "Yes".

#include <QString>
#include <functional>
#include <memory>

#include "db/Connection.h"

namespace velmarp {

class cApplication;

struct MaintenanceEnvironment {
    // Closes the main window's child windows one by one; false when one refuses.
    std::function<bool()> closeChildWindows;
    // Where backups of a database on a server are written (the folder of the
    // company files of the installation).
    QString serverBackupFolder;
};

// The open company's database: the session's connection, or in a
// maintenance session (no company opened) a connection of its own.
struct CompanyDatabase {
    db::Connection* connection = nullptr;
    std::unique_ptr<db::Connection> own;
    db::ConnectionSettings settings;
};
CompanyDatabase OpenCompanyDatabase(cApplication& app);

// "compact", "repair", "backup" or "deletetmp"; false for any other view.
bool RunMaintenanceCommand(const QString& view, cApplication& app, const MaintenanceEnvironment& env);

// The backup of the open company without its question: the child windows
// close first (one refusing stops it). Shows how it went; true when made.
bool BackupOpenCompany(cApplication& app, const MaintenanceEnvironment& env, QString* backupFile = nullptr);

// Offers a backup before a processing step: Yes makes it and goes on, No goes
// on without, Cancel stops (false).
bool AskBackup(cApplication& app, const MaintenanceEnvironment& env);

// Removes the work tables ("zTEMP_") of the company database: the tables of
// earlier versions are dropped, the catalogue's own are emptied (other
// sessions use them). The session's connection stays as it was; without one
// a connection of its own is opened and closed. True when done.
bool DeleteTempTables(cApplication& app);

}  // namespace velmarp
