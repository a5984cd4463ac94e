/*
 * Keeps the schema version in a small table inside the database itself. Writing replaces the
 * content with a single row, and reading returns its number, or 0 when the table is absent.
 * Writing expects the table to exist already.
 */
#include "db/schema/SchemaVersion.h"

#include "core/Clock.h"
#include "db/Recordset.h"
#include "db/schema/LiveSchema.h"

namespace velmarp::db {

const TableDef& SchemaVersionTable() {
    // Built at the first call and shared afterwards, so callers may hold the reference.
    static const TableDef table = [] {
        TableDef t;
        t.name = QStringLiteral("SchemaVersion");
        ColumnDef version;
        version.name = QStringLiteral("Version");
        version.type = adInteger;
        version.nullable = false;
        ColumnDef applied;
        applied.name = QStringLiteral("Applied");
        applied.type = adDate;
        t.columns = {version, applied};
        return t;
    }();
    return table;
}

int ReadSchemaVersion(Connection& c) {
    const TableDef& t = SchemaVersionTable();
    bool exists = false;
    for (const QString& name : LiveTableNames(c)) exists = exists || SameName(name, t.name);
    if (!exists) return 0;
    const Dialect& d = c.dialect();
    // MAX returns one row even from an empty table, so there is a row to read.
    Recordset rs = c.query(QStringLiteral("SELECT MAX(%1) FROM %2").arg(d.identifier("Version"), d.identifier(t.name)));
    return int(rs.value(0).toInt());
}

void WriteSchemaVersion(Connection& c, int version) {
    const Dialect& d = c.dialect();
    const QString table = d.identifier(SchemaVersionTable().name);
    // Delete and insert form one change only within the caller's transaction.
    c.execute(QStringLiteral("DELETE FROM %1").arg(table));
    c.execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                  .arg(table, d.identifier("Version"), d.identifier("Applied")),
              {Value(version), Value(Now())});
}

}  // namespace velmarp::db
