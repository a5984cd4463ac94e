#pragma once
// A transaction on one connection that rolls back unless committed. The
// outermost one is BEGIN IMMEDIATE on SQLite (the write lock is taken at once,
// so two workstations never both read and then both fail to write) and BEGIN
// on PostgreSQL; one opened inside another is a savepoint.

namespace velmarp::db {

class Connection;

class Transaction {
public:
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();  // rolls back when still active; never throws

    void commit();    // throws DbError; the transaction stays active when it fails
    void rollback();  // throws DbError
    bool isActive() const { return connection_ != nullptr; }
    int level() const { return level_; }  // 1 outermost, 2.. savepoints

private:
    friend class Connection;
    Transaction(Connection* connection, int level) : connection_(connection), level_(level) {}
    Connection* connection_;
    int level_;
};

}  // namespace velmarp::db
