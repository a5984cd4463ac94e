#pragma once
// An operation run as a whole (see db::RunOperation) whose caller wants the
// number of the error that ended it, as the document procedures answer.

#include <QString>
#include <functional>

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

// 0 when the operation committed, else the number of the error that ended it
// (already rolled back and shown; -1 for a failure without a number). Inside a
// caller's transaction the error is thrown on to the caller's operation.
int RunOperationForResult(db::Connection& connection, const QString& title, const std::function<void()>& body);

}  // namespace velmarp::documents
