/*
 * Clears a company database for the schema upgrade and finds which missing relations its present
 * rows would break. The two drop functions run before the migration steps, so that no catalogue
 * view or work table stands in their way; RelationsBrokenByRows runs later, just before the
 * relations are made, and only reads. They share no state beyond the caller's connection, and
 * their changes belong to the transaction the caller has open on it.
 */
#include "CatalogueObjects.h"

#include <optional>

#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/Transaction.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaDiff.h"

namespace velmarp::updater {

void DropCatalogueViews(db::Connection& c, const db::SchemaCatalogue& catalogue) {
    QStringList pending;
    for (const QString& view : db::LiveViewNames(c))
        if (catalogue.view(view)) pending << view;
    // Each round drops the views nothing else reads any more.
    while (!pending.isEmpty()) {
        QStringList refused;
        std::optional<db::DbError> firstError;
        for (const QString& view : pending) {
            try {
                // Each DROP gets its own nested transaction: PostgreSQL refuses further statements
                // after an error until a rollback, so a refused view must be undone alone for the
                // loop to go on.
                db::Transaction savepoint = c.transaction();
                c.execute(QStringLiteral("DROP VIEW %1").arg(c.dialect().identifier(view)));
                savepoint.commit();
            } catch (const db::DbError& e) {
                if (!firstError) firstError = e;
                refused << view;
            }
        }
        // A round that dropped nothing would repeat for ever, so the first refusal is thrown. With
        // A read by B, round one refuses A and drops B, and round two drops A.
        if (refused.size() == pending.size()) throw *firstError;
        pending = refused;
    }
}

void DropWorkTables(db::Connection& c) {
    for (const QString& table : db::LiveTableNames(c))
        if (table.startsWith(QLatin1String("zTEMP_"), Qt::CaseInsensitive))
            c.execute(QStringLiteral("DROP TABLE %1").arg(c.dialect().identifier(table)));
}

std::vector<BrokenRelation> RelationsBrokenByRows(db::Connection& c, const db::SchemaCatalogue& catalogue) {
    const db::Dialect& d = c.dialect();
    const db::LiveSchema live = db::DescribeDatabase(c);
    std::vector<BrokenRelation> broken;
    for (const db::RelationDef& r : db::CompareWithCatalogue(catalogue, live, c.engine()).missingRelations) {
        const db::LiveTableInfo* table = live.table(r.table);
        if (!table) continue;  // created empty
        bool columnsThere = true;
        for (const QString& column : r.columns) columnsThere = columnsThere && table->column(column);
        if (!columnsThere) continue;  // added empty
        const db::LiveTableInfo* related = live.table(r.relatedTable);
        // One missing related column makes this null for good; the query then has no NOT EXISTS
        // part and counts every filled row as broken.
        for (const QString& column : r.relatedColumns) related = related && related->column(column) ? related : nullptr;

        QStringList filled, matched;
        for (qsizetype i = 0; i < r.columns.size(); ++i) {
            // A row with a null in one of the columns is not counted, since a foreign key lets
            // such a row pass.
            filled << QStringLiteral("t.%1 IS NOT NULL").arg(d.identifier(r.columns[i]));
            matched << QStringLiteral("p.%1 = t.%2").arg(d.identifier(r.relatedColumns[i]), d.identifier(r.columns[i]));
        }
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 t WHERE %2")
                          .arg(d.identifier(r.table), filled.join(QStringLiteral(" AND ")));
        if (related)
            sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 p WHERE %2)")
                       .arg(d.identifier(r.relatedTable), matched.join(QStringLiteral(" AND ")));
        const int64_t rows = c.query(sql).value(0).toInt();
        if (rows > 0) broken.push_back({r.name, rows});
    }
    return broken;
}

}  // namespace velmarp::updater
