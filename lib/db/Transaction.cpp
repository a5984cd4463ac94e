/*
 * Ends one level of a connection's transactions, with the connection pointer doubling as the
 * active flag: it is null after a move, a commit or a rollback.
 */
#include "db/Transaction.h"

#include "db/Connection.h"
#include "db/DbError.h"

namespace velmarp::db {

Transaction::Transaction(Transaction&& other) noexcept : connection_(other.connection_), level_(other.level_) {
    other.connection_ = nullptr;
}

Transaction::~Transaction() {
    if (!connection_) return;
    try {
        connection_->endTransaction(level_, false);
    } catch (const std::exception&) {
        // A destructor must not throw; the connection has forgotten the level either way.
    }
}

void Transaction::commit() {
    if (!connection_) throw DbError(ErrEngine, QStringLiteral("Transazione già conclusa."));
    connection_->endTransaction(level_, true);
    // Reached only when the commit did not throw; otherwise the destructor still rolls back.
    connection_ = nullptr;
}

void Transaction::rollback() {
    if (!connection_) return;
    Connection* c = connection_;
    // Cleared first, so the destructor does not repeat a rollback that threw.
    connection_ = nullptr;
    c->endTransaction(level_, false);
}

}  // namespace velmarp::db
