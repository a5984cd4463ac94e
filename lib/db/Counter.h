#pragma once
// Numbers handed out from counter rows. The row is read under a lock held
// until the enclosing transaction ends (SQLite: the write transaction;
// PostgreSQL: SELECT ... FOR UPDATE, waiting at most the lock timeout), so two
// workstations never get the same number, and a rolled-back take gives the
// number back.

#include <QString>

#include "core/Value.h"

namespace velmarp::db {

class Connection;

// Within a transaction: raises the counter of the row where keyColumn = key by
// one and returns the new number. DbError when no transaction is open, when
// the row is missing, or when the lock is not granted in time (3262).
int64_t TakeNextNumber(Connection& connection, const QString& table, const QString& keyColumn, const Value& key,
                       const QString& numberColumn);

}  // namespace velmarp::db
