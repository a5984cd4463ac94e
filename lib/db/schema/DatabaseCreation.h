#pragma once
// Creating a database's objects from a catalogue, and bringing an existing
// database up to one: numbered migration steps for what only code can do
// (renames, type changes, data moves), then everything the database lacks is
// added. Nothing the database holds beyond the catalogue is dropped.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/Connection.h"
#include "db/SchemaModel.h"
#include "db/schema/SchemaDiff.h"

namespace velmarp::db {

// Creates every table (work tables too on PostgreSQL, UNLOGGED), index,
// relation and view of the catalogue and the version row, in one transaction,
// in an empty database.
void CreateDatabase(Connection& connection, const SchemaCatalogue& catalogue);

// Creates one table of the catalogue with its indexes (and, on SQLite, its
// relations). `qualifier` prefixes the name ("schema.").
void CreateCatalogueTable(Connection& connection, const SchemaCatalogue& catalogue, const QString& table,
                          const QString& qualifier = QString());

// One work table of the connection's catalogue, created when this session
// lacks it (on SQLite in the session's attached database).
void EnsureWorkTable(Connection& connection, const QString& table);

// The catalogue's work tables for this session: on SQLite in the session's
// own attached database (created when missing; called once the connection is
// open), on PostgreSQL the shared UNLOGGED tables (created when missing).
void CreateSessionWorkTables(Connection& connection, const SchemaCatalogue& catalogue);


// Adds what the database lacks against the catalogue (tables, columns,
// indexes, relations, views) and changes the columns that differ, in one
// transaction. Answers what was found lacking.
SchemaDifferences AddMissingObjects(Connection& connection, const SchemaCatalogue& catalogue);

}  // namespace velmarp::db
