#include "db/OperationRunner.h"

#include <optional>

#include "core/AppError.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"

namespace velmarp::db {

namespace {

// The failure being reported matters more than a rollback that fails too.
void rollBackQuietly(Transaction& t) {
    try {
        t.rollback();
    } catch (const AppError&) {
    }
}

}  // namespace

bool RunOperation(Connection& connection, const QString& title, const std::function<void()>& body) {
    if (connection.inTransaction()) {
        Transaction savepoint = connection.transaction();
        body();
        savepoint.commit();
        return true;
    }
    for (;;) {
        int answer = ErrAnswerLeave;
        {
            // Opening the transaction is part of the operation: a write lock
            // not granted in time is reported like any other failure.
            std::optional<Transaction> t;
            try {
                t.emplace(connection.transaction());
                body();
                t->commit();
                return true;
            } catch (const AppError& e) {
                if (t) rollBackQuietly(*t);
                answer = MngError(e, title);
            } catch (const std::exception& e) {
                if (t) rollBackQuietly(*t);
                answer = MngError(e, title);
            }
        }
        if (answer != ErrAnswerRetry) return false;
    }
}

}  // namespace velmarp::db
