/*
 * Compares a catalogue with a description of the live database, walking from the catalogue
 * outwards, and collects what is absent or different. It works on the two structures alone and
 * runs no SQL. Tables are matched first, and compareTable goes into columns and indexes for those
 * found; relations and views follow in passes of their own. The keys and indexes to expect come
 * from DdlWriter rather than directly from the table definition.
 */
#include "db/schema/SchemaDiff.h"

#include "db/Dialect.h"
#include "db/schema/DdlWriter.h"

namespace velmarp::db {

namespace {

// Column order counts: (A, B) and (B, A) are different indexes. A wanted primary index must be
// found unique even if its own unique flag is off.
bool sameIndex(const IndexDef& wanted, const IndexDef& found) {
    return SameNames(wanted.columns, found.columns) && (wanted.unique || wanted.primary) == found.unique;
}

// Names are not compared, because the caller has already found the relation by table and name.
bool sameRelation(const RelationDef& a, const RelationDef& b) {
    return SameName(a.relatedTable, b.relatedTable) && SameNames(a.columns, b.columns) &&
           SameNames(a.relatedColumns, b.relatedColumns) && a.cascadeUpdate == b.cascadeUpdate &&
           a.cascadeDelete == b.cascadeDelete;
}

void compareTable(const TableDef& table, const LiveTableInfo& live, Engine engine, const DdlWriter& ddl,
                  SchemaDifferences& diff) {
    for (const ColumnDef& c : table.columns) {
        const LiveColumnInfo* found = live.column(c.name);
        if (!found) {
            diff.missingColumns.emplace_back(table.name, c);
            continue;
        }
        // Autoincrement and yes/no columns are expected NOT NULL even when the definition says
        // nullable. A nullable yes/no column found accepting NULL is therefore reported as
        // changed.
        const bool notNull = !c.nullable || c.autoIncrement || StorageOf(c.type) == StorageKind::Boolean;
        // Length matters for text only, and 0 means unlimited, so a wanted 0 against a found 50 is
        // a difference.
        const bool textSize = StorageOf(c.type) == StorageKind::Text && found->size != c.size;
        // The nullable test is true when the two sides disagree, since one flag is the negation of
        // the other. Defaults are not compared.
        if (!SameName(found->engineType, ExpectedEngineType(c, engine)) || textSize ||
            found->nullable == notNull || found->autoIncrement != c.autoIncrement)
            diff.changedColumns.push_back({table.name, c, *found});
    }
    if (const IndexDef* pk = ddl.tablePrimaryKey(table)) {
        const IndexDef* found = live.primaryKey();
        // The key is matched on its columns in order, not on its name. When no key is expected,
        // one found in the database goes unreported.
        if (!found || !SameNames(found->columns, pk->columns)) diff.missingIndexes.emplace_back(table.name, *pk);
    }
    for (const IndexDef& i : ddl.secondaryIndexes(table)) {
        const IndexDef* found = live.index(i.name);
        if (!found || !sameIndex(i, *found)) diff.missingIndexes.emplace_back(table.name, i);
    }
}

}  // namespace

bool SchemaDifferences::isEmpty() const {
    return missingTables.isEmpty() && missingColumns.empty() && changedColumns.empty() && missingIndexes.empty() &&
           missingRelations.empty() && missingViews.isEmpty();
}

QStringList SchemaDifferences::describe() const {
    QStringList lines;
    for (const QString& t : missingTables) lines << QStringLiteral("Tabella mancante: %1").arg(t);
    for (const auto& [t, c] : missingColumns) lines << QStringLiteral("Colonna mancante: %1.%2").arg(t, c.name);
    for (const ColumnDifference& d : changedColumns)
        lines << QStringLiteral("Colonna diversa: %1.%2").arg(d.table, d.wanted.name);
    for (const auto& [t, i] : missingIndexes)
        lines << QStringLiteral("Indice mancante: %1.%2").arg(t, i.primary ? QStringLiteral("chiave primaria") : i.name);
    for (const RelationDef& r : missingRelations) lines << QStringLiteral("Relazione mancante: %1").arg(r.name);
    for (const QString& v : missingViews) lines << QStringLiteral("Vista mancante: %1").arg(v);
    return lines;
}

SchemaDifferences CompareWithCatalogue(const SchemaCatalogue& catalogue, const LiveSchema& live, Engine engine) {
    SchemaDifferences diff;
    const DdlWriter ddl(Dialect::of(engine));
    for (const TableDef& t : catalogue.tables) {
        if (t.workTable && engine == Engine::SQLite) continue;
        const LiveTableInfo* found = live.table(t.name);
        // A missing table is listed once, without its columns or indexes.
        if (!found) diff.missingTables << t.name;
        else compareTable(t, *found, engine, ddl, diff);
    }
    for (const RelationDef& r : catalogue.relations) {
        const LiveTableInfo* table = live.table(r.table);
        // A relation whose table is missing counts as missing too, so it appears in the list
        // beside the table.
        const RelationDef* found = table ? table->foreignKey(r.name) : nullptr;
        if (!found || !sameRelation(r, *found)) diff.missingRelations.push_back(r);
    }
    for (const ViewDef& v : catalogue.views)
        if (!live.hasView(v.name)) diff.missingViews << v.name;
    return diff;
}

}  // namespace velmarp::db
