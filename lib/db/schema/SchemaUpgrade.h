#pragma once
// Bringing a database to the current catalogue. The database records its
// schema version (SchemaVersion); numbered migration steps newer than it run
// in order, each in its own transaction that also records the step's
// version, after the backup hook has agreed; then everything the database
// lacks is added and the catalogue's version recorded. A failed step rolls
// back alone: the database keeps the version of the last step that succeeded.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/Connection.h"
#include "db/SchemaModel.h"
#include "db/schema/SchemaDiff.h"

namespace velmarp::db {

// What a migration step may do, on the connection being upgraded.
class MigrationContext {
public:
    MigrationContext(Connection& connection, const SchemaCatalogue& target)
        : connection_(connection), target_(target) {}
    Connection& connection() const { return connection_; }
    const SchemaCatalogue& target() const { return target_; }

    void renameTable(const QString& from, const QString& to);
    void renameColumn(const QString& table, const QString& from, const QString& to);
    // Creates the target catalogue's table when the database lacks it.
    void ensureTable(const QString& table);
    // Brings a column to the target catalogue's definition; `currentType`
    // says what it holds now when the values must be converted (LONG -> CURRENCY).
    void ensureColumn(const QString& table, const QString& column, std::optional<int> currentType = std::nullopt);
    int64_t execute(const QString& sql, const std::vector<Value>& params = {});

private:
    Connection& connection_;
    const SchemaCatalogue& target_;
};

struct MigrationStep {
    int version = 0;  // the schema version the step brings the database to
    QString description;
    std::function<void(MigrationContext&)> apply;
};

struct UpgradeResult {
    int fromVersion = 0;
    int toVersion = 0;
    bool backupRefused = false;     // the hook said no: nothing was changed
    QStringList stepsRun;           // "n: description"
    SchemaDifferences added;        // what the database lacked
    bool changed() const { return !stepsRun.isEmpty() || !added.isEmpty() || fromVersion != toVersion; }
};

// Called once before the first change with the database's version and the
// catalogue's; false stops the upgrade before anything is touched.
using BackupHook = std::function<bool(int fromVersion, int toVersion)>;

// Called after the migration steps, before the missing objects are added,
// with a copy of the catalogue it may leave objects out of (relations that
// existing rows break, for example).
using ObjectsFilter = std::function<void(SchemaCatalogue& objects)>;

// Throws DbError for a database newer than the catalogue, for steps beyond
// the catalogue's version or numbered twice, and for the failure of a step
// (which is rolled back). Inside an open transaction every step is a savepoint.
UpgradeResult UpgradeDatabase(Connection& connection, const SchemaCatalogue& catalogue,
                              const std::vector<MigrationStep>& steps, const BackupHook& backup = {},
                              const ObjectsFilter& filter = {});

}  // namespace velmarp::db
