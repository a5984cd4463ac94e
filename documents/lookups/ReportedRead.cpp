/*
 * Repeats a caller's read until it succeeds, the user declines another try or the error has to
 * travel on.
 */
#include "lookups/ReportedRead.h"

#include "db/Connection.h"
#include "errors/ErrorReporter.h"

namespace velmarp::documents {

int RunReportedRead(db::Connection& connection, const QString& title, const std::function<void()>& read) {
    for (;;) {
        try {
            // A retry starts `read` again from its beginning, so it must bear being run more than
            // once.
            read();
            return 0;
        } catch (const AppError& e) {
            if (connection.inTransaction()) throw;
            if (MngError(e, title) != ErrAnswerRetry) return e.number() != 0 ? int(e.number()) : -1;
        }
    }
}

}  // namespace velmarp::documents
