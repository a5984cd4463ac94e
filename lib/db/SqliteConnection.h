#pragma once
// A connection to a SQLite database file: WAL journal (exclusive locking on a
// network file system), busy handler, foreign keys on, and the session's work
// tables in an attached private database named by WorkSchema.

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <unordered_map>

#include "db/Connection.h"
#include "db/DbError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmarp::db {

class SqliteConnection final : public Connection {
public:
    // The attached per-session database that holds work tables.
    static constexpr const char* WorkSchema = "work";

    static std::unique_ptr<Connection> open(const ConnectionSettings& settings);
    ~SqliteConnection() override;

    Engine engine() const override { return Engine::SQLite; }
    QString description() const override { return path_; }
    int64_t execute(const QString& sql, const std::vector<Value>& params = {}) override;
    void forEachRow(const QString& sql, const std::vector<Value>& params,
                    const std::function<bool(const RowView&)>& onRow) override;
    QStringList tableNames() override;
    bool hasTable(const QString& table) override;
    QStringList viewNames() override;
    std::vector<LiveColumn> columns(const QString& table) override;

    // True when the file is opened with exclusive locking (network file system).
    bool exclusiveLocking() const { return exclusive_; }
    sqlite3* handle() const { return db_; }
    // How long a statement waits for a lock another connection holds.
    int busyTimeoutMs() const { return busyTimeoutMs_; }

protected:
    void fetch(const QString& sql, const std::vector<Value>& params, std::vector<FieldInfo>& fields,
               std::vector<std::vector<Value>>& rows) override;
    QStringList livePrimaryKey(const QString& table) override;
    void beginTransaction() override;
    bool engineInTransaction() const override;
    void discardUncommitted() override;

private:
    class Statement;
    class Row;
    SqliteConnection(sqlite3* db, QString path, bool exclusive, int busyTimeoutMs);
    void pragma(const QString& sql);
    void dropIdleStatements();
    std::vector<FieldInfo> describe(sqlite3_stmt* stmt) const;
    DbError error(const QString& sql) const;
    int64_t schemaVersion(const char* database);
    // After a transaction's commit: checks the planner's statistics once enough
    // rows have changed since the last check (see PlannerStatistics.h).
    void checkStatisticsAfterCommit();

    sqlite3* db_;
    QString path_;
    bool exclusive_;
    int busyTimeoutMs_;
    long long changesAtStatisticsCheck_ = 0;  // sqlite3_total_changes64 then
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
        // The result's description, kept while the statement is not
        // re-prepared (schema change) and the catalogue stays the same.
        std::shared_ptr<const std::vector<FieldInfo>> fields;
        int prepareCount = 0;
        const SchemaCatalogue* catalogue = nullptr;
    };
    // Node-based, so a statement in use keeps its entry while others are
    // added or dropped.
    std::unordered_map<QString, Cached> statements_;
    // The tables' names (case-folded), kept while the schema versions of the
    // file and of the work database stay those they were read at.
    struct KnownTables {
        int64_t mainVersion = -1;
        int64_t workVersion = -1;
        QSet<QString> names;
    };
    std::optional<KnownTables> tables_;
};

}  // namespace velmarp::db
