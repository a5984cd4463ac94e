/*
 * Takes the next number from a counter row by reading it under a lock and writing it back raised
 * by one, inside the caller's transaction.
 */
#include "db/Counter.h"

#include "db/Connection.h"
#include "db/DbError.h"

namespace velmarp::db {

int64_t TakeNextNumber(Connection& connection, const QString& table, const QString& keyColumn, const Value& key,
                       const QString& numberColumn) {
    // Without a transaction the row lock would end with the SELECT, and another session could read
    // the same value before the UPDATE.
    if (!connection.inTransaction())
        throw DbError(ErrEngine, QStringLiteral("Un numero può essere preso solo dentro una transazione."));
    const Dialect& d = connection.dialect();
    const QString t = d.identifier(table), k = d.identifier(keyColumn), n = d.identifier(numberColumn);
    Recordset rs = connection.query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4").arg(n, t, k, d.forUpdate()), {key});
    if (rs.isEmpty())
        throw DbError(ErrNoCurrentRecord, QStringLiteral("Contatore %1 inesistente nella tabella %2.")
                                              .arg(key.toText(), table));
    // The row stores the last number given out: 41 there returns 42 and leaves 42 behind.
    const int64_t next = rs.value(0).toInt() + 1;
    connection.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(t, n, k), {Value(static_cast<long long>(next)), key});
    return next;
}

}  // namespace velmarp::db
