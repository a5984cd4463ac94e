/*
 * Keeps the candidate rows of a scan in a table of the workstation's own, so that ticks and prices
 * can be saved and read back later. Storing empties or creates the table and puts the key given by
 * each insert into the caller's row; saving the choices finds its rows by those keys, and reading
 * returns them in key order. One column list serves both the insert and the select, so bound
 * values and read positions must follow it. Rows have to be stored before their choices are saved,
 * since the update names the table without testing for it.
 */
#include "imports/ChannelWorkTable.h"

#include "db/Connection.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"
#include "db/schema/DdlWriter.h"
#include "db/schema/SchemaTools.h"

namespace velmarp::services {

namespace {

// The order is a contract: StoreChannelRows binds its values in it and ReadChannelRows reads
// positions 0 to 12 by it. IDRec is left out because the database assigns it; the read appends it
// as position 13.
const QStringList kColumns = {"Selected", "Status", "File", "TipoFile", "codart", "descrizione", "Prz",
                              "cf",       "codcli", "ragsoc", "qta",     "data",   "AllowMulti"};

db::ColumnDef column(const char* name, int type, int size = 0) {
    db::ColumnDef c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    return c;
}

void createTable(db::Connection& c, const QString& table) {
    db::TableDef def;
    def.name = table;
    def.workTable = true;
    def.columns = {column("Selected", db::adBoolean),   column("Status", db::adInteger),
                   column("File", db::adVarWChar, 255), column("TipoFile", db::adVarWChar, 60),
                   column("codart", db::adVarWChar, 30), column("descrizione", db::adVarWChar, 255),
                   column("Prz", db::adDouble),          column("cf", db::adVarWChar, 16),
                   column("codcli", db::adVarWChar, 16), column("ragsoc", db::adVarWChar, 60),
                   column("qta", db::adSingle),          column("data", db::adDate),
                   column("IDRec", db::adInteger),       column("AllowMulti", db::adBoolean)};
    // Counted from 0, position 12 of the list above is IDRec, which stands before AllowMulti here.
    // A column put in ahead of it shifts the number, and the key would then lose its automatic
    // values.
    def.columns[12].autoIncrement = true;
    def.columns[12].nullable = false;
    db::IndexDef key;
    key.name = QStringLiteral("PrimaryKey");
    key.columns = {QStringLiteral("IDRec")};
    key.primary = true;
    def.indexes.push_back(key);
    const QString qualifier = db::WorkTableQualifier(c.engine());
    c.execute(db::DdlWriter(c).createTable(def, {}, QString(), qualifier));
}

}  // namespace

QString ChannelWorkTableName(const ServicesContext& context) {
    return db::WorkstationWorkTable(context.workstationName, QStringLiteral("ImportDCM"));
}

void StoreChannelRows(const ServicesContext& context, std::vector<ChannelRow>& rows) {
    db::Connection& c = context.connection();
    const QString table = ChannelWorkTableName(context);
    // An existing table loses its rows but keeps its definition, so a column or width changed in
    // createTable does not reach tables made earlier.
    if (db::TableExists(c, table)) c.execute(QStringLiteral("DELETE FROM %1").arg(c.dialect().identifier(table)));
    else createTable(c, table);
    // Thirteen columns give one "?" and twelve repeats of ", ?". The returning clause makes the
    // insert answer with the new IDRec, which is why it runs as a query.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                               .arg(c.dialect().identifier(table), c.dialect().identifiers(kColumns),
                                    QStringLiteral(", ?").repeated(int(kColumns.size()) - 1)) +
                           c.dialect().returning({QStringLiteral("IDRec")});
    db::Transaction t = c.transaction();
    for (ChannelRow& row : rows) {
        // The texts are cut to the widths set in createTable: 255, 60 or 16 characters. Only the
        // stored copy is cut, so a longer text in the caller's row differs from what
        // ReadChannelRows later gives. The two codes are bound whole, as a shortened one would no
        // longer match its service or client.
        const db::Recordset added =
            c.query(insert, {Value(row.selected), Value(row.status), Value(row.file.left(255)), Value(row.tipoFile.left(60)),
                             Value(row.codArt), Value(row.descrizione.left(255)), Value(row.prz), Value(row.cf.left(16)),
                             Value(row.codCli), Value(row.ragSoc.left(60)), Value(row.qta), Value(row.data),
                             Value(row.allowMulti)});
        // Without this key in the caller's row, SaveChannelChoices could not find the row again.
        row.idRec = added.integer(QStringLiteral("IDRec"));
    }
    t.commit();
}

// Touches the tick and the price alone; the other columns stay as the scan stored them. The rows
// must carry the idRec of the latest scan: a key that is not in the table updates nothing and
// raises no error here.
void SaveChannelChoices(const ServicesContext& context, const std::vector<ChannelRow>& rows) {
    db::Connection& c = context.connection();
    const QString update =
        QStringLiteral("UPDATE %1 SET Selected = ?, Prz = ? WHERE IDRec = ?").arg(c.dialect().identifier(ChannelWorkTableName(context)));
    db::Transaction t = c.transaction();
    for (const ChannelRow& row : rows) c.execute(update, {Value(row.selected), Value(row.prz), Value(row.idRec)});
    t.commit();
}

std::vector<ChannelRow> ReadChannelRows(const ServicesContext& context) {
    db::Connection& c = context.connection();
    const QString table = ChannelWorkTableName(context);
    std::vector<ChannelRow> rows;
    if (!db::TableExists(c, table)) return rows;
    c.forEachRow(QStringLiteral("SELECT %1, IDRec FROM %2 ORDER BY IDRec")
                     .arg(c.dialect().identifiers(kColumns), c.dialect().identifier(table)),
                 {}, [&](const db::RowView& r) {
                     ChannelRow row;
                     row.selected = db::BooleanOf(r.value(0));
                     row.status = int(db::IntegerOf(r.value(1)));
                     row.file = db::TextOf(r.value(2));
                     row.tipoFile = db::TextOf(r.value(3));
                     row.codArt = db::TextOf(r.value(4));
                     row.descrizione = db::TextOf(r.value(5));
                     row.prz = db::DecimalOf(r.value(6));
                     row.cf = db::TextOf(r.value(7));
                     row.codCli = db::TextOf(r.value(8));
                     row.ragSoc = db::TextOf(r.value(9));
                     row.qta = db::DecimalOf(r.value(10));
                     // The column is read as date and time, and the time part is dropped.
                     row.data = db::DateTimeOf(r.value(11)).date();
                     row.allowMulti = db::BooleanOf(r.value(12));
                     row.idRec = db::IntegerOf(r.value(13));
                     rows.push_back(std::move(row));
                     return true;
                 });
    return rows;
}

}  // namespace velmarp::services
