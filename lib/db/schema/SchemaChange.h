#pragma once
// Changes of structure run in one transaction (a savepoint inside an open
// one), so a failure leaves the database as it was.
//
// SQLite cannot alter a column or a constraint in place: the table is rebuilt
// (new table, copy, drop, rename) inside the transaction. Dropping a table
// that others refer to needs foreign keys switched off, which SQLite allows
// only outside a transaction: RunSchemaChange does that when it opens the
// transaction itself; a rebuild then checks the foreign keys of the table and
// of the tables referring to it before the change may commit.

#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "db/Connection.h"
#include "db/schema/SqliteTableText.h"

namespace velmarp::db {

void RunSchemaChange(Connection& connection, const std::function<void()>& change);

SqliteTableText ReadSqliteTableText(Connection& connection, const QString& table);

// Rebuilds a SQLite table from a changed text. `copy` gives, for each column
// of the new table that takes values, the expression over the old table (by
// default every column that both have, by name). Indexes and triggers are
// recreated and the autoincrement sequence is kept. Must run inside
// RunSchemaChange; throws DbError when other tables refer to this one while
// foreign keys are enforced, or when the copied rows break a foreign key.
void RebuildSqliteTable(Connection& connection, const QString& table, const SqliteTableText& newText,
                        const std::vector<std::pair<QString, QString>>& copy = {});

// Every row of PRAGMA foreign_key_check (SQLite), as "table -> parent" texts.
QStringList SqliteForeignKeyViolations(Connection& connection, const QString& table = QString());

}  // namespace velmarp::db
