#pragma once
// The data source of a stored view: one read-only statement, or the name of a
// stored query (a view) of the company database. Anything else is refused
// before it reaches the database, and what runs, runs read-only.

#include <QString>

#include "db/Recordset.h"

namespace velmarp {

namespace db {
class Connection;
}

// The statement a data source runs: a bare name reads that stored query whole;
// text must be a single SELECT (or WITH ... SELECT) statement that writes
// nothing. Empty with `refusal` set (an Italian message) when it is refused.
QString ViewStatementOf(const db::Connection& connection, const QString& dataSource, QString& refusal);

// Runs a statement that can only read: SQLite refuses every write while it
// runs (query_only), PostgreSQL runs it in a read-only transaction. Throws DbError.
db::Recordset QueryReadOnly(db::Connection& connection, const QString& sql);

}  // namespace velmarp
