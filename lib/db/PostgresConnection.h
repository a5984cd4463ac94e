#pragma once
// A connection to a PostgreSQL database: UTF-8, ISO dates, standard
// conforming strings (checked), a lock timeout, parameters sent apart from
// the SQL ("?" becomes $n). A statement run a second time (a reading too) is
// prepared on the server and reused from then on, so a run of many alike
// statements is parsed and planned once; deferred writes, and the savepoints
// opened and released inside a transaction, are sent in one pipeline with
// the next statement that needs an answer.

#include <QHash>
#include <memory>

#include "db/Connection.h"
#include "db/DbError.h"

struct pg_conn;
struct pg_result;

namespace velmarp::db {

class PostgresConnection final : public Connection {
public:
    static std::unique_ptr<Connection> open(const ConnectionSettings& settings);
    ~PostgresConnection() override;

    Engine engine() const override { return Engine::PostgreSQL; }
    QString description() const override { return description_; }
    int64_t execute(const QString& sql, const std::vector<Value>& params = {}) override;
    void executeDeferred(const QString& sql, const std::vector<Value>& params) override;
    void forEachRow(const QString& sql, const std::vector<Value>& params,
                    const std::function<bool(const RowView&)>& onRow) override;
    QStringList tableNames() override;
    bool hasTable(const QString& table) override;
    QStringList viewNames() override;
    std::vector<LiveColumn> columns(const QString& table) override;

    pg_conn* handle() const { return conn_; }

protected:
    void fetch(const QString& sql, const std::vector<Value>& params, std::vector<FieldInfo>& fields,
               std::vector<std::vector<Value>>& rows) override;
    QStringList livePrimaryKey(const QString& table) override;
    void beginTransaction() override;
    bool engineInTransaction() const override;
    void openSavepoint(const QString& name) override;
    void releaseSavepoint(const QString& name) override;
    void rollbackToSavepoint(const QString& name) override;
    void discardUncommitted() override;

private:
    class Params;
    class Row;
    struct TableColumns {
        QString table;
        QHash<int, QString> columns;  // attnum -> name
        bool isView = false;
    };
    // A statement text as the server takes it, and its prepared name once it
    // is prepared.
    struct Statement {
        QByteArray text;
        QByteArray prepared;
        bool seen = false;
    };
    PostgresConnection(pg_conn* conn, QString description);
    Statement& statement(const QString& sql);
    void forgetPrepared();
    void prepareIfSeen(Statement& s);
    bool send(const Statement& s, const Params& p);
    pg_result* runAfterDeferred(const QString& sql, const Params& p);
    void sendWithDeferred(const QString& sql, const Params& p);
    void endPipeline();
    pg_result* run(const QString& sql, const std::vector<Value>& params);
    // Before any command: the reading in progress takes the rest of its
    // results into memory, since the server answers one command at a time.
    void beforeCommand();
    std::vector<FieldInfo> describe(const pg_result* result, bool mayReload);
    void loadRelations();
    // A view's column read as the table column it shows, when it shows one.
    void applyViewOrigin(FieldInfo& field, unsigned view, int column);
    DbError error(const pg_result* result, const QString& sql) const;

    pg_conn* conn_;
    QString description_;
    QHash<QString, Statement> statements_;
    struct Deferred;
    std::vector<Deferred> deferred_;
    struct Reading;
    std::vector<Reading*> readings_;  // the row-by-row readings open, innermost last
    // Reads into `reading` what of its results has already arrived, without
    // waiting; true when that was the whole of them.
    bool restArrived(Reading& reading);
    int preparedCount_ = 0;
    // A pipeline failed before a savepoint it carried was opened or released:
    // the server's savepoints no longer match the levels open, so only the
    // whole transaction can go back.
    bool savepointsLost_ = false;
    // A savepoint gone back to before its opening left: its release is not sent either.
    QString releaseDropped_;
    QHash<unsigned, TableColumns> relations_;  // table oid -> names
    // view oid -> its column -> (relation oid, column), read when first needed
    QHash<unsigned, QHash<int, std::pair<unsigned, int>>> viewOrigins_;
};

// Placeholders "?" outside quotes and comments become $1, $2 ...
QByteArray NumberPlaceholders(const QString& sql);

// Creates a company database on the server the settings name (their database
// is only used to connect: "postgres" when empty): UTF-8, C collation and
// ctype, with the citext extension. A template database, when given, is copied
// instead of template0 (it must carry the same encoding and citext).
void CreatePostgresDatabase(const ConnectionSettings& server, const QString& name, const QString& templateName = {});
void DropPostgresDatabase(const ConnectionSettings& server, const QString& name);

}  // namespace velmarp::db
