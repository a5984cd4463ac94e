#pragma once
// A read that reports its own failure, for the procedures whose callers get
// an error number back: outside a transaction the failure is shown through
// MngError under the procedure's title and the read runs again while the
// user asks; inside a caller's transaction nothing is shown and the failure
// goes on to the caller's operation (no box waits while locks are held).

#include <QString>
#include <functional>

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

// 0 when the read completed, else the number of the error that ended it (-1
// for a failure without a number).
int RunReportedRead(db::Connection& connection, const QString& title, const std::function<void()>& read);

}  // namespace velmarp::documents
