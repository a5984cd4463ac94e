#pragma once
// The version row: a one-row table in which every database records the
// schema version it was created at or last upgraded to.

#include "db/Connection.h"
#include "db/SchemaModel.h"

namespace velmarp::db {

// "SchemaVersion" (Version, Applied).
const TableDef& SchemaVersionTable();

// 0 for a database without the table or its row.
int ReadSchemaVersion(Connection& connection);
// Replaces the row; Applied takes the clock's time.
void WriteSchemaVersion(Connection& connection, int version);

}  // namespace velmarp::db
