/*
 * Stores non-conformity entries in a work table of the workstation and reads them back.
 * PrepareNonConformityTable comes first in a run, as it empties or removes what an earlier run
 * left; writes then append, and reading returns the entries together by source row. The functions
 * find the table through NonConformityTableName, so they need a context of the same workstation,
 * and nothing is kept in memory between calls.
 */
#include "docrun/NonConformityTable.h"

#include "db/Connection.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"
#include "db/SchemaModel.h"
#include "db/schema/SchemaTools.h"

namespace velmarp::services {

namespace {

db::ColumnDef column(const char* name, int type, int size = 0) {
    db::ColumnDef c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    return c;
}

// CodNC holds 10 characters, the length WriteNonConformities cuts codes to: change both together.
void createTable(db::Connection& c, const QString& table) {
    db::TableDef def;
    def.name = table;
    def.workTable = true;
    def.columns = {column("Pos", db::adInteger), column("Esercizio", db::adSmallInt), column("Numero", db::adInteger),
                   column("NumRiga", db::adInteger), column("CodNC", db::adVarWChar, 10), column("Qta", db::adSingle)};
    db::RecreateWorkTable(c, def);
}

}  // namespace

QString NonConformityTableName(const ServicesContext& context) {
    return db::WorkstationWorkTable(context.workstationName, QStringLiteral("NonConf"));
}

// Without registration no table is left behind, and ReadNonConformities then answers with no
// entries; IF EXISTS lets a run with nothing to drop pass.
void PrepareNonConformityTable(const ServicesContext& context, bool offered) {
    db::Connection& c = context.connection();
    const QString table = NonConformityTableName(context);
    if (offered)
        createTable(c, table);
    else
        c.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(db::WorkTableCreateName(c.dialect(), table)));
}

void WriteNonConformities(const ServicesContext& context, const std::vector<NonConformity>& entries) {
    db::Connection& c = context.connection();
    const QString table = NonConformityTableName(context);
    if (!db::TableExists(c, table)) createTable(c, table);
    // Pos goes on from the highest one stored, so a second call adds after the first: with 3 rows
    // present the next entries get 4 and 5. On an empty table COALESCE gives 0 and numbering
    // starts at 1.
    const db::Recordset last =
        c.query(QStringLiteral("SELECT COALESCE(MAX(Pos), 0) AS Pos FROM %1").arg(c.dialect().identifier(table)));
    long long pos = last.value(0).toInt();
    for (const NonConformity& e : entries)
        c.execute(QStringLiteral("INSERT INTO %1 (Pos, Esercizio, Numero, NumRiga, CodNC, Qta) VALUES (?, ?, ?, ?, ?, ?)")
                      .arg(c.dialect().identifier(table)),
                  {Value(++pos), Value(e.esercizio), Value(e.numero), Value(e.numRiga), Value(e.codNC.left(10)),
                   Value(e.qta)});
}

std::vector<NonConformity> ReadNonConformities(const ServicesContext& context) {
    db::Connection& c = context.connection();
    const QString table = NonConformityTableName(context);
    std::vector<NonConformity> entries;
    if (!db::TableExists(c, table)) return entries;
    c.forEachRow(QStringLiteral("SELECT Esercizio, Numero, NumRiga, CodNC, Qta FROM %1 "
                                "ORDER BY Esercizio, Numero, NumRiga, Pos")
                     .arg(c.dialect().identifier(table)),
                 {}, [&](const db::RowView& r) {
                     entries.push_back(NonConformity{int(db::IntegerOf(r.value(0))), db::IntegerOf(r.value(1)),
                                                     db::IntegerOf(r.value(2)), db::TextOf(r.value(3)),
                                                     db::DecimalOf(r.value(4))});
                     return true;
                 });
    return entries;
}

}  // namespace velmarp::services
