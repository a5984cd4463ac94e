#pragma once
// A connection to one database, on SQLite or PostgreSQL. Statements take "?"
// placeholders for their parameters, bound by each value's kind (money and
// 8-decimal values as integer units, dates in the stored form, yes/no per
// engine). Every failure is a DbError.
//
// One thread owns a connection; other threads open their own.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/Value.h"
#include "db/ConnectionSettings.h"
#include "db/Dialect.h"
#include "db/FieldInfo.h"
#include "db/Recordset.h"
#include "db/RowView.h"
#include "db/SchemaModel.h"
#include "db/Transaction.h"

namespace velmarp::db {

struct RecordsetState;
class FieldIndexCache;

// A column as the live database describes it (for the schema tools).
struct LiveColumn {
    QString name;
    QString declaredType;  // the engine's own type name ("INTEGER", "citext", "bigint" ...)
    int size = 0;          // declared maximum length where the engine keeps one
    bool nullable = true;
    bool autoIncrement = false;
    bool primaryKey = false;
    QString defaultSql;    // the default's SQL text, empty when none
};

class Connection {
public:
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual Engine engine() const = 0;
    const Dialect& dialect() const { return Dialect::of(engine()); }
    // The database for messages: file path or server/database (never the password).
    virtual QString description() const = 0;

    // Runs one statement; returns the rows it changed. A text holding more
    // than one statement is refused before anything runs.
    virtual int64_t execute(const QString& sql, const std::vector<Value>& params = {}) = 0;
    // Runs one write whose outcome the caller does not wait for. Inside a
    // transaction on a server it travels with the next statement that needs
    // an answer (one round trip for the lot), and its failure is thrown there,
    // at the latest when the transaction commits; a rollback drops it unsent.
    // Elsewhere it runs at once.
    virtual void executeDeferred(const QString& sql, const std::vector<Value>& params) { execute(sql, params); }
    // The whole result as a static snapshot.
    Recordset query(const QString& sql, const std::vector<Value>& params = {});
    // Reads row by row without holding the result (single-row mode on
    // PostgreSQL); `onRow` returns false to stop early.
    virtual void forEachRow(const QString& sql, const std::vector<Value>& params,
                            const std::function<bool(const RowView&)>& onRow) = 0;
    // The rows of one table for editing (see Recordset), ordered by `orderBy`
    // (a list of columns) or else by the primary key, which the table must have.
    Recordset openForEdit(const QString& table, const QString& condition = {},
                          const std::vector<Value>& params = {}, const QString& orderBy = {});

    Transaction transaction();
    bool inTransaction() const { return depth_ > 0; }
    int transactionDepth() const { return depth_; }

    // The schema description that gives result columns their types.
    void setCatalogue(const SchemaCatalogue* catalogue) { catalogue_ = catalogue; }
    const SchemaCatalogue* catalogue() const { return catalogue_; }

    // The live schema, names in the database's own spelling, sorted.
    // On SQLite the session's work tables are listed with the tables.
    virtual QStringList tableNames() = 0;
    // True when the table (on SQLite a work table of the session too) exists
    // now, whatever the case of its name; a table created or dropped since,
    // by this connection or another one, is seen.
    virtual bool hasTable(const QString& table) = 0;
    virtual QStringList viewNames() = 0;
    virtual std::vector<LiveColumn> columns(const QString& table) = 0;  // in column order
    // The primary key's columns: the catalogue's when it knows the table, else the live one's.
    QStringList primaryKey(const QString& table);
    // Completes the field's type from the catalogue when it names its origin.
    void applyCatalogue(FieldInfo& field) const;

    // Requests the engine answered so far: on a server a round trip each
    // (statements sent together count once).
    long long roundTrips() const { return roundTrips_; }

protected:
    Connection();
    void countRoundTrip() { ++roundTrips_; }
    // Forgets what belongs to the work being rolled back: the deferred writes
    // not yet sent, and what was learnt of a schema it may have changed.
    virtual void discardUncommitted() {}
    // Runs the statement and fills in its fields and rows. Fields given on
    // entry (the same columns) decode the rows instead of the statement's own.
    virtual void fetch(const QString& sql, const std::vector<Value>& params,
                       std::vector<FieldInfo>& fields, std::vector<std::vector<Value>>& rows) = 0;
    virtual QStringList livePrimaryKey(const QString& table) = 0;
    virtual void beginTransaction() = 0;  // the outermost level
    // The savepoint of a nested level, opened, released and gone back to;
    // an engine may send them with a later statement.
    virtual void openSavepoint(const QString& name);
    virtual void releaseSavepoint(const QString& name);
    virtual void rollbackToSavepoint(const QString& name);

private:
    friend class Transaction;
    friend class Recordset;
    void endTransaction(int level, bool commit);
    Recordset makeRecordset(const QString& sql, const std::vector<Value>& params, const QString& table,
                            const QStringList& keys);
    virtual bool engineInTransaction() const = 0;

    const SchemaCatalogue* catalogue_ = nullptr;
    std::unique_ptr<FieldIndexCache> fieldIndexes_;
    int depth_ = 0;
    long long roundTrips_ = 0;
};

// Opens the database the settings name. Throws DbError: 3024 (file missing),
// 3044 (folder missing or not valid), 3356 (opened exclusively elsewhere),
// or the engine's refusal.
std::unique_ptr<Connection> OpenConnection(const ConnectionSettings& settings);

}  // namespace velmarp::db
