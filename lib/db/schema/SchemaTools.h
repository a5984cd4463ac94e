#pragma once
// Reading and changing the structure of a live database on either engine:
// existence of tables, columns and stored queries (views), scripting a
// table, adding and changing columns, indexes, relations, compacting and
// repairing. Names compare without regard to case everywhere.

#include <QString>
#include <QStringList>
#include <optional>

#include "db/Connection.h"
#include "db/SchemaModel.h"
#include "db/schema/LiveSchema.h"

namespace velmarp::db {

// A user table (not a view) of that name, the session's work tables included.
// A caller testing many names passes the list once read with tableNames().
bool TableExists(Connection& connection, const QString& table, const QStringList* tableNames = nullptr);
// False when the table does not exist either.
bool ColumnExists(Connection& connection, const QString& table, const QString& column);

// Stored queries are views here, whichever kind a caller names.
enum class QueryKind { Any = 0, Procedure = 16, View = 23 };
bool QueryExists(Connection& connection, const QString& name, QueryKind kind = QueryKind::Any,
                 const QStringList* viewNames = nullptr);
// Replaces any view of that name with one over the statement, in one
// transaction; a statement that does not run is refused and the old view stays.
void CreateQuery(Connection& connection, const QString& name, const QString& sql,
                 QueryKind kind = QueryKind::View);

// The CREATE TABLE text of a table as its engine needs it: columns only (no
// relations, no indexes), the autoincrement column as such. Callers make a
// work table of the same structure by replacing the name in it.
QString ScriptCreateTable(Connection& connection, const QString& table);

// The three texts of a column: its name as written in SQL, the engine's type
// word, and "NULL" when it accepts NULL (else the empty text).
QStringList ColumnDefinition(Connection& connection, const LiveColumnInfo& column);

// Adds a column in one transaction: nullable unless the definition says
// otherwise (yes/no columns are NOT NULL DEFAULT false); an autoincrement
// column numbers the existing rows.
void AddColumn(Connection& connection, const QString& table, const ColumnDef& column);

struct EnsureColumnOptions {
    bool compareSize = true;          // a different text length makes a change
    // What the column holds now when the engine cannot tell (SQLite keeps
    // whole numbers, amounts and yes/no alike): given, a change of meaning
    // (LONG -> CURRENCY) converts the values.
    std::optional<int> currentType;
};
// Brings a column to the definition in one transaction: adds it when missing;
// otherwise changes it (type, length, NULL, default, autoincrement) keeping
// its values converted and the autoincrement numbers. A failure (a value that
// does not convert) leaves the table as it was. Answers whether anything changed.
bool EnsureColumn(Connection& connection, const QString& table, const ColumnDef& column,
                  const EnsureColumnOptions& options = {});

// Creates an index; a primary one becomes the table's primary key.
void CreateIndex(Connection& connection, const QString& table, const IndexDef& index);
// Drops every index of the table, its primary key included (an autoincrement
// column on SQLite stays the key: it is the row number there).
void DropIndexes(Connection& connection, const QString& table);

// Drops every foreign key of every table, in one transaction.
void DropForeignKeys(Connection& connection);

struct RelationCopyResult {
    QStringList created;
    QStringList alreadyPresent;  // skipped quietly
    QStringList skippedTables;   // the target lacks the table
    QStringList failed;          // "name: reason"
    bool ok() const { return failed.isEmpty(); }
};
// Creates in the target every foreign key of the source's tables that the
// target lacks; each in its own savepoint, so one refused relation (rows that
// break it, a missing parent table) is reported and the others still come.
RelationCopyResult CopyForeignKeys(Connection& source, Connection& target);
// Creates one relation when the table has no foreign key of that name.
void CreateForeignKey(Connection& connection, const RelationDef& relation);
bool IsForeignKey(Connection& connection, const QString& table, const QString& keyName);

struct MaintenanceResult {
    bool ok = false;
    QStringList findings;  // what the checks reported, in the engine's words
    QString summary;       // one Italian sentence for the user
};
// SQLite VACUUM and the planner statistics brought up to date; PostgreSQL
// VACUUM (ANALYZE). Not inside a transaction.
MaintenanceResult CompactArchive(Connection& connection);
// SQLite integrity check, REINDEX and the check again; PostgreSQL REINDEX
// DATABASE and VACUUM (ANALYZE). Not inside a transaction.
MaintenanceResult RepairArchive(Connection& connection);

}  // namespace velmarp::db
