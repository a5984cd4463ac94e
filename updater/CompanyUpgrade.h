#pragma once
// One company database brought to the program's schema and contents, all or
// nothing. Sessions that are ending (a workstation whose program has just
// closed) are given a few seconds first. The database is held from the in-use
// check to the end (SQLite
// exclusive locking, PostgreSQL the exclusive advisory lock); the backup runs
// first, on the held connection; then one transaction holds the migration
// steps, the missing objects, the views, the data steps, the due-date rebuild,
// the version row 'UPD' and the schema version. Any failure rolls all of it
// back and answers non-zero with the error text.

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

#include "db/Connection.h"
#include "db/ConnectionSettings.h"
#include "db/SchemaModel.h"
#include "db/schema/SchemaUpgrade.h"

namespace velmarp::updater {

enum class UpgradeType { Quick = 0, Full = 1 };

// The phases in the order they run; the progress callback hears each one.
enum class UpgradePhase { SessionsEnding, Backup, Repair, Steps, Relations, DataSteps, Rebuild, Marker, Check };

struct UpgradeOptions {
    QString versionText;       // the version applied; empty: this program's
    QString installedVersion;  // stands in when the company has no 'UPD' row
    // How long the sessions found on the company are awaited before it is
    // reported open elsewhere.
    std::chrono::milliseconds sessionsEndingWait = std::chrono::seconds(10);
    // Runs first, on the held connection, outside the transaction; throws to
    // stop the upgrade before anything changes.
    std::function<void(db::Connection&)> backup;
    // The due-date rebuild for archives below 2.6, inside the transaction;
    // it tells status line 2 what it is doing.
    std::function<void(db::Connection&, const std::function<void(const QString& status)>&)> rebuildDueDates;
    // Asked on the held connection before the transaction when a rebuild is
    // due (the rebuild's own question); absent means yes.
    std::function<bool(db::Connection&)> confirmRebuild;
    // The office's list of postcodes for the data steps (empty: none placed).
    QString postcodeFile;
    // The schema to reach; empty: the company catalogue and its steps.
    const db::SchemaCatalogue* catalogue = nullptr;
    const std::vector<db::MigrationStep>* steps = nullptr;
};

// Status line 2 of the wizard, with the phase it belongs to.
using UpgradeProgress = std::function<void(UpgradePhase phase, const QString& status)>;

inline constexpr int UpgradeDone = 0;
inline constexpr int UpgradeNotOpened = -99;
inline constexpr int UpgradeInUse = 70;
inline constexpr int UpgradeFailed = -1;

struct CompanyUpgradeResult {
    int result = UpgradeDone;
    QString error;          // for the log, when result is not 0
    QStringList log;        // what the run's log should also say
    QString lastApplied;    // the version found before this run
    bool versionUnrecorded = false;  // the company had no 'UPD' row: the installed version stood in
    bool rebuilt = false;   // the due dates were rebuilt
    bool succeeded() const { return result == UpgradeDone; }
};

// The warning for a company held by another session.
QString CompanyInUseMessage();

CompanyUpgradeResult UpgradeCompany(const db::ConnectionSettings& connection, UpgradeType type,
                                    const UpgradeOptions& options, const UpgradeProgress& progress = {});

}  // namespace velmarp::updater
