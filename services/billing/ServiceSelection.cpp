/*
 * Turns a list of ticked IDs into the services that can be billed and the IDs that cannot. The IDs
 * are written to a work table, the matching services are locked where the engine offers row locks,
 * and one joined query reads them in billing order. The order of these steps matters: both the
 * lock and the query take their IDs from the table. Dropping the table is a separate call left to
 * the caller.
 */
#include "billing/ServiceSelection.h"

#include <algorithm>
#include <set>

#include "db/Connection.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"
#include "db/schema/DdlWriter.h"
#include "db/schema/SchemaTools.h"
#include "records/ServiceStates.h"

namespace velmarp::services {

namespace {

// Drops and recreates the table instead of emptying it, so IDs left by an earlier run cannot enter
// the new selection.
void createSelectionTable(db::Connection& c, const QString& table) {
    c.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(db::WorkTableCreateName(c.dialect(), table)));
    db::TableDef def;
    def.name = table;
    def.workTable = true;
    db::ColumnDef id;
    id.name = QStringLiteral("ID");
    id.type = db::adInteger;
    def.columns.push_back(id);
    const db::DdlWriter ddl(c);
    const QString qualifier = db::WorkTableQualifier(c.engine());
    c.execute(ddl.createTable(def, {}, QString(), qualifier));
}

}  // namespace

// The workstation is part of the name, which keeps runs on different workstations apart;
// successive runs on one workstation reuse the same name.
QString SelectionTableName(const ServicesContext& context) {
    return db::WorkstationWorkTable(context.workstationName, QStringLiteral("ServSel"));
}

ServiceSelection ReadSelectedServices(const ServicesContext& context, const std::vector<long long>& ids,
                                      const QString& partyType) {
    db::Connection& c = context.connection();
    const db::Dialect& d = c.dialect();
    const QString table = SelectionTableName(context);
    const QString work = d.identifier(table);
    createSelectionTable(c, table);
    // Removes duplicates and sorts: 7, 3, 7 becomes 3, 7. A repeated ID in the work table would
    // make the join return, and so bill, the same service twice.
    std::set<long long> unique(ids.begin(), ids.end());
    // Many identifiers to a statement: one round trip each on a server.
    constexpr size_t kPerStatement = 500;
    std::vector<Value> batch;
    // Writes the collected IDs with one multi-row insert and empties the batch. An empty batch is
    // left alone, because an insert without values is not valid SQL.
    const auto flush = [&] {
        if (batch.empty()) return;
        QString values = QStringLiteral("(?)");
        // Adds one placeholder per further ID, so their number always equals the number of bound
        // values.
        for (size_t i = 1; i < batch.size(); ++i) values += QStringLiteral(", (?)");
        c.execute(QStringLiteral("INSERT INTO %1 (ID) VALUES %2").arg(work, values), batch);
        batch.clear();
    };
    for (long long id : unique) {
        batch.emplace_back(id);
        if (batch.size() == kPerStatement) flush();
    }
    // Writes the remainder: 1200 IDs make two statements of 500 in the loop and one of 200 here.
    // After an exact multiple of 500, or with no IDs, it does nothing.
    flush();

    // The lock: another run over the same services waits here until this one
    // ends. SQLite's write transaction already keeps every other writer out.
    if (!d.forUpdate().isEmpty())
        c.execute(QStringLiteral("SELECT ID FROM Servizi WHERE ID IN (SELECT ID FROM %1)%2").arg(work, d.forUpdate()));

    ServiceSelection selection;
    selection.services.reserve(unique.size());
    // IDs the query returned; the selected ones missing from it become the skipped list. An ID is
    // missing when its service does not exist, has another party type, is a manual collection, is
    // billed or suspended, or belongs to a party outside the list. A null Stato counts as 0.
    std::set<long long> billable;
    // Read from the selection outwards (CROSS JOIN keeps that order on
    // SQLite), each service by its key, against the party list of the type
    // read once: the work follows the selection, not the archive.
    c.forEachRow(
        QStringLiteral("SELECT s.ID, s.Tipo, s.Codice, s.Data, s.CodArt, s.Des, s.UM, s.Qta, s.Prz, s.CodIVA, "
                       "s.Aliquota, s.TipoZaru, a.ContoRic, a.CodRit "
                       "FROM (%1 w CROSS JOIN Servizi s) "
                       "LEFT JOIN Articoli a ON a.CodArt = s.CodArt "
                       "WHERE s.ID = w.ID AND s.Tipo = ? AND s.TipoZaru <> %2 AND %3 < %4 AND s.Sospeso = %5 "
                       "AND s.Codice IN (SELECT Codice FROM qry_Anagrafiche WHERE Dest = 0 AND TipoControparte = ?) "
                       "ORDER BY s.Tipo, s.Codice, s.Data, s.ID")
            .arg(work)
            .arg(ServiceKindManualCollection)
            .arg(d.coalesce(QStringLiteral("s.Stato"), QStringLiteral("0")))
            .arg(ServiceBilled)
            .arg(d.boolLiteral(false)),
        {Value(partyType), Value(partyType)}, [&](const db::RowView& r) {
            // Values are read by position, so a change to the column list of the query must be
            // repeated in these indexes.
            BillableService s;
            s.id = db::IntegerOf(r.value(0));
            s.tipo = db::TextOf(r.value(1));
            s.codice = db::TextOf(r.value(2));
            s.data = db::DateTimeOf(r.value(3));
            s.codArt = db::TextOf(r.value(4));
            s.des = db::TextOf(r.value(5));
            s.um = db::TextOf(r.value(6));
            s.qta = db::DecimalOf(r.value(7));
            s.prz = db::DecimalOf(r.value(8));
            s.codIva = db::TextOf(r.value(9));
            s.aliquota = db::DecimalOf(r.value(10));
            s.tipoZaru = int(db::IntegerOf(r.value(11)));
            // This and the next value come from the LEFT JOIN on Articoli, so they are null for a
            // service whose article is not in the catalogue.
            s.contoRic = db::TextOf(r.value(12));
            s.codRit = db::TextOf(r.value(13));
            billable.insert(s.id);
            selection.services.push_back(std::move(s));
            return true;
        });
    for (long long id : unique)
        if (!billable.count(id)) selection.skipped.push_back(id);
    return selection;
}

// Works out the name again from the context and tolerates a missing table, so it can be called
// even when the run stopped before creating one.
void DropSelectionTable(const ServicesContext& context) {
    db::Connection& c = context.connection();
    try {
        c.execute(QStringLiteral("DROP TABLE IF EXISTS %1")
                      .arg(db::WorkTableCreateName(c.dialect(), SelectionTableName(context))));
    } catch (...) {
        // A table left behind is dropped by the next run of the workstation.
    }
}

}  // namespace velmarp::services
