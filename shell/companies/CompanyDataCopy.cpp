/*
 * Copies a company's rows from one open database into another, table by table, with the catalogue
 * deciding what is considered. For each table that is kept, the columns common to the source and
 * the catalogue shape one SELECT and one parameterised INSERT, and rows pass straight from one
 * connection to the other. Once a table is filled, its number sequences are moved on. No
 * transaction is opened here.
 */
#include "companies/CompanyDataCopy.h"

#include "db/Connection.h"
#include "db/schema/SchemaVersion.h"

namespace velmarp {

namespace {

// Names come back in the source's column order with the catalogue's spelling. A column the
// catalogue lacks is dropped; one the source lacks stays out of the INSERT.
QStringList sharedColumns(db::Connection& source, const db::TableDef& table) {
    QStringList names;
    for (const db::LiveColumn& live : source.columns(table.name))
        if (const db::ColumnDef* def = table.column(live.name)) names << def->name;
    return names;
}

}  // namespace

void ResumeAutoNumbers(db::Connection& target, const db::SchemaCatalogue& catalogue, const QString& table) {
    if (target.engine() != db::Engine::PostgreSQL) return;
    const db::TableDef* def = catalogue.table(table);
    if (!def) return;
    for (const db::ColumnDef& c : def->columns) {
        if (!c.autoIncrement) continue;
        // The false makes the given value the next one handed out: with a highest number of 41 the
        // next is 42, and an empty table starts at 1.
        target.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE(MAX(%1), 0) + 1, false) "
                                      "FROM %2")
                           .arg(c.name, def->name),
                       {Value(def->name.toLower()), Value(c.name.toLower())});
    }
}

void CopyCompanyData(db::Connection& source, db::Connection& target, const db::SchemaCatalogue& catalogue,
                     const DataCopyOptions& options) {
    const QStringList present = source.tableNames();
    QSet<QString> sourceTables;
    for (const QString& t : present) sourceTables.insert(t.toLower());
    const QString versionTable = db::SchemaVersionTable().name.toLower();

    for (const db::TableDef& table : catalogue.tables) {
        const QString key = table.name.toLower();
        // Keys are lower-case, so an entry of skippedTables in any other case would not match.
        if (table.workTable || key == versionTable || options.skippedTables.contains(key)) continue;
        if (!sourceTables.contains(key)) continue;
        const QStringList columns = sharedColumns(source, table);
        if (columns.isEmpty()) continue;
        // Each side quotes names with its own dialect, but both lists come from the same columns,
        // so value i always meets placeholder i.
        const QString list = target.dialect().identifiers(columns);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table.name, list, QStringList(columns.size(), QStringLiteral("?")).join(", "));
        std::vector<Value> values(columns.size());
        source.forEachRow(QStringLiteral("SELECT %1 FROM %2").arg(source.dialect().identifiers(columns), table.name), {},
                          [&](const db::RowView& row) {
                              for (int i = 0; i < int(columns.size()); ++i) values[i] = row.value(i);
                              target.execute(insert, values);
                              return true;
                          });
        ResumeAutoNumbers(target, catalogue, table.name);
    }
}

}  // namespace velmarp
