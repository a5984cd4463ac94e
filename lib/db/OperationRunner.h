#pragma once
// Runs one operation that writes to the database as a whole: it opens the
// transaction, runs the body, commits; on a failure it rolls back first and
// only then shows the error through MngError under the operation's title (so
// no box waits while locks are held). The answer "retry" runs the whole
// operation again; any other answer leaves. "Go on with the next statement"
// has no meaning inside a transaction and is never acted upon.
//
// Called inside a transaction already open, the body runs in a savepoint and
// a failure is rolled back to it and thrown on to the outer operation, which
// alone shows it.

#include <QString>
#include <functional>

namespace velmarp::db {

class Connection;

// True when the operation committed.
bool RunOperation(Connection& connection, const QString& title, const std::function<void()>& body);

}  // namespace velmarp::db
