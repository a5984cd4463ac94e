/*
 * Notes the number of an AppError on its way out of the body and rethrows it, so that
 * db::RunOperation still sees the failure.
 */
#include "records/OperationResult.h"

#include "core/AppError.h"
#include "db/OperationRunner.h"

namespace velmarp::documents {

int RunOperationForResult(db::Connection& connection, const QString& title, const std::function<void()>& body) {
    long failure = -1;
    const bool done = db::RunOperation(connection, title, [&] {
        failure = -1;
        try {
            body();
        } catch (const AppError& e) {
            // An error numbered 0 becomes -1, because 0 answers success.
            failure = e.number() != 0 ? e.number() : -1;
            throw;
        }
    });
    return done ? 0 : int(failure);
}

}  // namespace velmarp::documents
