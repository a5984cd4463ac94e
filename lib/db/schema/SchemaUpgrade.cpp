/*
 * Brings a database up to the catalogue in two phases: the pending migration steps in version
 * order, then one pass that adds what is still lacking. Version and step checks, the comparison
 * and the backup hook all come before the first write. Steps act through MigrationContext, which
 * delegates to the schema tools and takes definitions from the target catalogue. Each phase
 * records its version inside the transaction that does the work, so the two cannot drift apart.
 */
#include "db/schema/SchemaUpgrade.h"

#include <algorithm>

#include "db/DbError.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/DdlWriter.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaChange.h"
#include "db/schema/SchemaTools.h"
#include "db/schema/SchemaVersion.h"

namespace velmarp::db {

void MigrationContext::renameTable(const QString& from, const QString& to) {
    const Dialect& d = connection_.dialect();
    connection_.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(d.identifier(from), d.identifier(to)));
}

void MigrationContext::renameColumn(const QString& table, const QString& from, const QString& to) {
    const Dialect& d = connection_.dialect();
    connection_.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                            .arg(d.identifier(table), d.identifier(from), d.identifier(to)));
}

void MigrationContext::ensureTable(const QString& table) {
    // An existing table is left as it is, whatever its columns.
    if (!TableExists(connection_, table)) CreateCatalogueTable(connection_, target_, table);
}

void MigrationContext::ensureColumn(const QString& table, const QString& column, std::optional<int> currentType) {
    // The definition is that of the final catalogue, not of the step's version: a step to version
    // 3 run against catalogue 5 gives the column its version 5 form.
    const ColumnDef* def = target_.column(table, column);
    if (!def)
        throw DbError(ErrColumnMissing,
                      QStringLiteral("Colonna %1.%2 non prevista dallo schema").arg(table, column));
    EnsureColumnOptions options;
    options.currentType = currentType;
    EnsureColumn(connection_, table, *def, options);
}

int64_t MigrationContext::execute(const QString& sql, const std::vector<Value>& params) {
    return connection_.execute(sql, params);
}

namespace {

// The row keeps the time the version was reached: rewritten only when it changes.
void recordVersion(Connection& c, int version) {
    // The table is created at the first recording; until then the version reads as 0.
    if (!TableExists(c, SchemaVersionTable().name)) c.execute(DdlWriter(c).createTable(SchemaVersionTable()));
    if (ReadSchemaVersion(c) != version) WriteSchemaVersion(c, version);
}

}  // namespace

UpgradeResult UpgradeDatabase(Connection& c, const SchemaCatalogue& catalogue, const std::vector<MigrationStep>& steps,
                              const BackupHook& backup, const ObjectsFilter& filter) {
    UpgradeResult result;
    result.fromVersion = result.toVersion = ReadSchemaVersion(c);
    if (result.fromVersion > catalogue.version)
        throw DbError(ErrEngine, QStringLiteral("L'archivio è stato aggiornato da una versione più recente del "
                                                "programma (schema %1, previsto %2)")
                                     .arg(result.fromVersion)
                                     .arg(catalogue.version));
    std::vector<const MigrationStep*> pending;
    // All steps are validated, even those already passed. From version 3 with catalogue 5, steps
    // 2, 4 and 5 leave 4 and 5 pending, while a step 6 throws.
    for (const MigrationStep& s : steps) {
        if (s.version > catalogue.version || std::count_if(steps.begin(), steps.end(), [&](const MigrationStep& o) {
                                                 return o.version == s.version;
                                             }) > 1)
            throw DbError(ErrEngine, QStringLiteral("Passo di aggiornamento %1 non valido").arg(s.version));
        if (s.version > result.fromVersion) pending.push_back(&s);
    }
    std::sort(pending.begin(), pending.end(), [](auto a, auto b) { return a->version < b->version; });

    // The structure is compared even when the versions agree, so a current database that lacks an
    // index still gets it. With nothing to do, the backup hook is not called.
    const SchemaDifferences lacking = CompareWithCatalogue(catalogue, DescribeDatabase(c), c.engine());
    if (pending.empty() && lacking.isEmpty() && result.fromVersion == catalogue.version) return result;
    if (backup && !backup(result.fromVersion, catalogue.version)) {
        result.backupRefused = true;
        return result;
    }

    MigrationContext context(c, catalogue);
    for (const MigrationStep* step : pending) {
        // The version is written in the same transaction as the step's changes, so a later run
        // resumes after the last committed step.
        RunSchemaChange(c, [&] {
            step->apply(context);
            recordVersion(c, step->version);
        });
        result.toVersion = step->version;
        result.stepsRun << QStringLiteral("%1: %2").arg(step->version).arg(step->description);
    }
    // The filter works on a copy and sees the data as the steps left it.
    SchemaCatalogue objects = catalogue;
    if (filter) filter(objects);
    RunSchemaChange(c, [&] {
        // The result lists what this pass added, not the earlier comparison, since steps may have
        // supplied some of it. The catalogue's version is recorded even when the last step is
        // numbered lower.
        result.added = AddMissingObjects(c, objects);
        recordVersion(c, catalogue.version);
    });
    result.toVersion = catalogue.version;
    return result;
}

}  // namespace velmarp::db
