#pragma once
// Whether some session holds a database open, and the locks that keep the
// upgrade and the working sessions apart. A database file shows its use by
// the write-ahead log beside it, a server database by its workstations'
// sessions. On the server every session of the program holds a shared
// advisory lock on the company database; the upgrade takes the same lock
// exclusively, so neither can start while the other is there.

#include <chrono>
#include <functional>

#include "db/Connection.h"
#include "db/ConnectionSettings.h"

namespace velmarp::db {

// Whether sessions hold the database, giving them up to `wait` to end: a
// session that has just closed is still listed by the server, and still holds
// its locks, until its server process has ended, which a loaded machine
// delays. Looks again every short while until none is left or the wait is
// over; `stillHeld` hears every look that finds the database held and waits
// on (a window keeps painting there). With no wait, one look.
bool DatabaseInUse(const ConnectionSettings& settings, std::chrono::milliseconds wait = {},
                   const std::function<void()>& stillHeld = {});

// Taken by a working session at company open (PostgreSQL; nothing to do on
// SQLite). Throws DbError 3356 while the company is being upgraded.
void HoldCompanyShared(Connection& connection);

// Taken by the upgrade on its own connection, held until the connection
// closes: SQLite exclusive locking mode, PostgreSQL the exclusive advisory
// lock. False when another session holds the database.
bool HoldCompanyExclusively(Connection& connection);

}  // namespace velmarp::db
