#pragma once
// A consistent copy of an open database in one file, taken while other
// workstations may be writing: SQLite writes it with VACUUM INTO, PostgreSQL
// with pg_dump (custom format, readable by pg_restore).

#include <QString>

#include "db/ConnectionSettings.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// The file's extension for the engine: ".db" or ".dump".
QString SnapshotExtension(db::Engine engine);

// Writes the copy as `folder/baseName` + extension and answers its path.
// Throws AppError with the reason in Italian when the copy cannot be made.
QString WriteDatabaseSnapshot(db::Connection& connection, const db::ConnectionSettings& settings,
                              const QString& folder, const QString& baseName);

}  // namespace velmarp
