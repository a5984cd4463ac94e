/*
 * Builds the names of work tables and creates or empties them through a connection. The naming
 * functions share one prefix, which IsWorkTable tests without regard to case, and the two creation
 * helpers add the engine's qualifier in front.
 */
#include "db/WorkTables.h"

#include "db/Connection.h"
#include "db/SqliteConnection.h"
#include "db/schema/DdlWriter.h"

namespace velmarp::db {

QString SharedWorkTable(const QString& purpose) { return QLatin1String(WorkTablePrefix) + purpose; }

QString WorkstationWorkTable(const QString& workstation, const QString& purpose) {
    QString ws = workstation;
    for (QChar& c : ws) {
        // Plain ASCII ranges, so accented letters are replaced too: "PC-01" with purpose "Stampa"
        // gives "zTEMP_PC_01_Stampa".
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        if (!ok) c = QLatin1Char('_');
    }
    return QLatin1String(WorkTablePrefix) + ws + QLatin1Char('_') + purpose;
}

bool IsWorkTable(const QString& table) {
    return table.startsWith(QLatin1String(WorkTablePrefix), Qt::CaseInsensitive);
}

QString WorkTableQualifier(Engine engine) {
    return engine == Engine::SQLite ? QLatin1String(SqliteConnection::WorkSchema) + QLatin1Char('.') : QString();
}

QString WorkTableCreateName(const Dialect& dialect, const QString& table) {
    return WorkTableQualifier(dialect.engine()) + dialect.identifier(table);
}

void RecreateWorkTable(Connection& connection, const TableDef& table) {
    // The drop uses the same qualified name as the creation below, so on SQLite a table of that
    // name in another schema is not the one dropped.
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(WorkTableCreateName(connection.dialect(), table.name)));
    connection.execute(
        DdlWriter(connection).createTable(table, {}, QString(), WorkTableQualifier(connection.engine())));
}

int64_t ClearWorkRows(Connection& connection, const QString& table, const QString& idpc) {
    const Dialect& d = connection.dialect();
    return connection.execute(QStringLiteral("DELETE FROM %1 WHERE IDPC = ?").arg(d.identifier(table)), {idpc});
}

}  // namespace velmarp::db
