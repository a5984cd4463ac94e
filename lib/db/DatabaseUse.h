#pragma once
// Whether some session holds a database open, and the locks that keep the
// upgrade and the working sessions apart. A database file shows its use by
// the write-ahead log beside it, a server database by its workstations'
// sessions. On the server every session of the program holds a shared
// advisory lock on the company database; the upgrade takes the same lock
// exclusively, so neither can start while the other is there.

#include "db/Connection.h"
#include "db/ConnectionSettings.h"

namespace velmarp::db {

bool DatabaseInUse(const ConnectionSettings& settings);

// Taken by a working session at company open (PostgreSQL; nothing to do on
// SQLite). Throws DbError 3356 while the company is being upgraded.
void HoldCompanyShared(Connection& connection);

// Taken by the upgrade on its own connection, held until the connection
// closes: SQLite exclusive locking mode, PostgreSQL the exclusive advisory
// lock. False when another session holds the database.
bool HoldCompanyExclusively(Connection& connection);

}  // namespace velmarp::db
