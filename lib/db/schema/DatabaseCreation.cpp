/*
 * Turns a catalogue into database objects, either from nothing or by filling the gaps of an
 * existing database. CreateCatalogueTable is the shared building block: it issues the table and
 * its indexes directly, while CreateDatabase, CreateSessionWorkTables and AddMissingObjects wrap
 * their steps in RunSchemaChange. Objects go in by dependency: tables and columns first, then what
 * refers to them, and views last. The engines differ mostly in relations, which SQLite needs
 * inside CREATE TABLE and PostgreSQL takes afterwards.
 */
#include "db/schema/DatabaseCreation.h"

#include "db/WorkTables.h"

#include "db/DbError.h"
#include "db/WorkTables.h"
#include "db/schema/DdlWriter.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaChange.h"
#include "db/schema/SchemaTools.h"
#include "db/schema/SchemaVersion.h"

namespace velmarp::db {

namespace {

// False just for work tables on SQLite, which CreateSessionWorkTables puts in the session's
// attached database.
bool createdHere(const TableDef& t, Engine engine) { return !(t.workTable && engine == Engine::SQLite); }

// Views may read other views: each round creates those whose sources exist,
// until all are there or a round makes no progress (then the first error stands).
void createViews(Connection& c, const std::vector<ViewDef>& views) {
    const DdlWriter ddl(c);
    std::vector<ViewDef> pending = views;
    while (!pending.empty()) {
        std::vector<ViewDef> failed;
        std::optional<DbError> firstError;
        for (const ViewDef& v : pending) {
            try {
                CreateQuery(c, v.name, v.sql);
            } catch (const DbError& e) {
                if (!firstError) firstError = e;
                failed.push_back(v);
            }
        }
        // No view was created in this round, so another would fail the same way. Pending is not
        // empty here, so at least one error was caught and firstError is set. With A reading B,
        // listed A then B, round one creates B and round two A.
        if (failed.size() == pending.size()) throw *firstError;
        pending = failed;
    }
}

void dropForeignKey(Connection& c, const QString& table, const QString& name) {
    const DdlWriter ddl(c);
    if (c.engine() == Engine::PostgreSQL) {
        c.execute(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(ddl.name(table), ddl.name(name)));
        return;
    }
    // SQLite has no statement to drop a constraint, so the clause is taken out of the table's text
    // and the table is rebuilt from what is left.
    SqliteTableText text = ReadSqliteTableText(c, table);
    std::erase_if(text.items, [&](const QString& item) {
        return SqliteTableText::isForeignKey(item) && SameName(SqliteTableText::constraintName(item), name);
    });
    RebuildSqliteTable(c, table, text);
}

void dropIndexNamed(Connection& c, const QString& table, const QString& index) {
    const DdlWriter ddl(c);
    c.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(ddl.physicalIndexName(table, index)));
}

}  // namespace

void CreateCatalogueTable(Connection& c, const SchemaCatalogue& catalogue, const QString& tableName,
                          const QString& qualifier) {
    const TableDef* table = catalogue.table(tableName);
    if (!table) throw DbError(ErrTableMissing, QStringLiteral("Tabella %1 non prevista dallo schema").arg(tableName));
    const DdlWriter ddl(c);
    std::vector<RelationDef> relations;
    // Work tables are created without foreign keys.
    if (!table->workTable) relations = RelationsOf(catalogue, table->name);
    c.execute(ddl.createTable(*table, relations, QString(), qualifier));
    for (const IndexDef& i : ddl.secondaryIndexes(*table)) c.execute(ddl.createIndex(table->name, i, qualifier));
}

void CreateDatabase(Connection& c, const SchemaCatalogue& catalogue) {
    const DdlWriter ddl(c);
    RunSchemaChange(c, [&] {
        for (const TableDef& t : catalogue.tables)
            if (createdHere(t, c.engine())) CreateCatalogueTable(c, catalogue, t.name);
        // A catalogue may declare the version table itself; it was then created in the loop above.
        if (!catalogue.table(SchemaVersionTable().name)) c.execute(ddl.createTable(SchemaVersionTable()));
        // Added after all the tables, because PostgreSQL requires the referenced table to exist,
        // whatever the catalogue order.
        if (c.engine() == Engine::PostgreSQL)
            for (const RelationDef& r : catalogue.relations) c.execute(ddl.addForeignKey(r));
        createViews(c, catalogue.views);
        WriteSchemaVersion(c, catalogue.version);
    });
}

void EnsureWorkTable(Connection& c, const QString& table) {
    if (TableExists(c, table)) return;
    if (!c.catalogue()) throw DbError(ErrTableMissing, QStringLiteral("Tabella %1 non prevista dallo schema").arg(table));
    CreateCatalogueTable(c, *c.catalogue(), table, WorkTableQualifier(c.engine()));
}

void CreateSessionWorkTables(Connection& c, const SchemaCatalogue& catalogue) {
    const QString qualifier = WorkTableQualifier(c.engine());
    RunSchemaChange(c, [&] {
        const QStringList existing = c.tableNames();
        for (const TableDef& t : catalogue.tables)
            if (t.workTable && !TableExists(c, t.name, &existing)) CreateCatalogueTable(c, catalogue, t.name, qualifier);
    });
}

SchemaDifferences AddMissingObjects(Connection& c, const SchemaCatalogue& catalogue) {
    SchemaDifferences diff;
    RunSchemaChange(c, [&] {
        // Taken before any change; this is also the result handed back, so it tells what was
        // lacking at the start.
        diff = CompareWithCatalogue(catalogue, DescribeDatabase(c), c.engine());
        for (const QString& t : diff.missingTables) CreateCatalogueTable(c, catalogue, t);
        for (const auto& [table, column] : diff.missingColumns) AddColumn(c, table, column);
        for (const ColumnDifference& d : diff.changedColumns) EnsureColumn(c, d.table, d.wanted);
        // Indexes follow the columns, since they may name one that was just added. An index of
        // that name may already exist, so it is dropped first; a primary key is not, as PostgreSQL
        // refuses DROP INDEX on an index that backs a constraint.
        for (const auto& [table, index] : diff.missingIndexes) {
            if (!index.primary) dropIndexNamed(c, table, index.name);
            CreateIndex(c, table, index);
        }
        // Tables created just now already hold their relations on SQLite.
        const LiveSchema now = DescribeDatabase(c);
        // Compared afresh, because working from the first diff would add the relations of new
        // SQLite tables a second time.
        for (const RelationDef& r : CompareWithCatalogue(catalogue, now, c.engine()).missingRelations) {
            const LiveTableInfo* table = now.table(r.table);
            // A relation can be reported missing while its name is taken in the table; the old
            // constraint must go before the new one can use that name.
            if (table && table->foreignKey(r.name)) dropForeignKey(c, r.table, r.name);
            CreateForeignKey(c, r);
        }
        std::vector<ViewDef> views;
        for (const QString& v : diff.missingViews) views.push_back(*catalogue.view(v));
        createViews(c, views);
    });
    return diff;
}

}  // namespace velmarp::db
