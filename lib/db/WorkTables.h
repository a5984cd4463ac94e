#pragma once
// Work tables of prints and runs, named "zTEMP_" + purpose. Shared ones carry
// an IDPC column with the workstation identifier: a user deletes its own rows,
// inserts its rows with its identifier, and the report reads only those.
// Per-workstation ones are "zTEMP_" + workstation + "_" + purpose.
// On SQLite they live in the session's attached database (CreateName gives the
// qualified name to create them under); on PostgreSQL they are UNLOGGED tables.

#include <QString>

#include "db/Dialect.h"

namespace velmarp::db {

class Connection;
struct TableDef;

inline constexpr const char* WorkTablePrefix = "zTEMP_";

QString SharedWorkTable(const QString& purpose);
// The workstation part keeps letters, digits and "_" only (others become "_").
QString WorkstationWorkTable(const QString& workstation, const QString& purpose);
bool IsWorkTable(const QString& table);
// The name to give CREATE TABLE: qualified by the session's work database on SQLite.
QString WorkTableCreateName(const Dialect& dialect, const QString& table);
// What goes before a work table's name to create it: "work." on SQLite, nothing on PostgreSQL.
QString WorkTableQualifier(Engine engine);
// Creates a work table the catalogue does not hold (a per-workstation one),
// dropping the one of that name first: on SQLite in the session's work database.
void RecreateWorkTable(Connection& connection, const TableDef& table);
// Deletes this workstation's rows from a shared work table.
int64_t ClearWorkRows(Connection& connection, const QString& table, const QString& idpc);

}  // namespace velmarp::db
