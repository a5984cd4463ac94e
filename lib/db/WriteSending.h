#pragma once
// When a write is sent: at once, or with the next statement that needs an
// answer (inside a transaction on a server; see Connection::executeDeferred),
// its failure then thrown by that statement, at the latest the commit.

#include <QString>
#include <vector>

#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::db {

enum class Sending { Now, WithNext };

inline void Write(Connection& connection, const QString& sql, const std::vector<Value>& params, Sending sending) {
    if (sending == Sending::WithNext) connection.executeDeferred(sql, params);
    else connection.execute(sql, params);
}

}  // namespace velmarp::db
