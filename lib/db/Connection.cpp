/*
 * The part of a connection that both engines share: result snapshots, catalogue lookups and nested
 * transactions. query and openForEdit both end in makeRecordset, which has the engine's fetch fill
 * the state that the returned Recordset works on. Nesting is one counter, depth_: level 1 is the
 * engine's own transaction and each deeper level is a savepoint named after its number.
 * endTransaction accepts just the innermost open level, so levels close in the reverse of the
 * order they were opened.
 */
#include "db/Connection.h"

#include "db/DbError.h"
#include "db/PostgresConnection.h"
#include "db/RecordsetState.h"
#include "db/SqliteConnection.h"

namespace velmarp::db {

Connection::Connection() = default;
Connection::~Connection() = default;

Recordset Connection::query(const QString& sql, const std::vector<Value>& params) {
    return makeRecordset(sql, params, {}, {});
}

Recordset Connection::openForEdit(const QString& table, const QString& condition,
                                  const std::vector<Value>& params, const QString& orderBy) {
    const QStringList keys = primaryKey(table);
    if (keys.isEmpty())
        throw DbError(ErrEngine, QStringLiteral("La tabella %1 non ha una chiave primaria: i suoi record non "
                                                "possono essere modificati.")
                                     .arg(table));
    QString sql = QStringLiteral("SELECT * FROM ") + dialect().identifier(table);
    // The condition enters the SQL as written; values belong in `params`, matched to its "?"
    // marks.
    if (!condition.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY ");
    if (!orderBy.trimmed().isEmpty()) sql += orderBy + QStringLiteral(", ");
    // The key closes the sort, so rows that tie on `orderBy` still come in a fixed order.
    sql += dialect().identifiers(keys);
    return makeRecordset(sql, params, table, keys);
}

Recordset Connection::makeRecordset(const QString& sql, const std::vector<Value>& params, const QString& table,
                                    const QStringList& keys) {
    auto state = std::make_shared<RecordsetState>();
    state->connection = this;
    state->sql = sql;
    state->params = params;
    state->table = table;
    state->keys = keys;
    fetch(sql, params, state->fields, state->rows);
    if (!fieldIndexes_) fieldIndexes_ = std::make_unique<FieldIndexCache>();
    fieldIndexes_->indexFields(sql, *state);
    // A row is identified by its key when edited, so each key column must be among the fields. For
    // query the list is empty and nothing is checked.
    for (const QString& k : keys)
        if (state->indexOf(k) < 0)
            throw DbError(ErrColumnMissing, QStringLiteral("Campo chiave inesistente: %1").arg(k));
    state->position = state->rows.empty() ? -1 : 0;
    state->open = true;
    return Recordset(std::move(state));
}

QStringList Connection::primaryKey(const QString& table) {
    // A table the catalogue knows but lists without a primary index still falls through to the
    // live lookup.
    if (catalogue_)
        if (const TableDef* t = catalogue_->table(table))
            for (const IndexDef& i : t->indexes)
                if (i.primary) return i.columns;
    return livePrimaryKey(table);
}

void Connection::applyCatalogue(FieldInfo& field) const {
    if (!catalogue_ || field.table.isEmpty()) return;
    if (const ColumnDef* c = catalogue_->column(field.table, field.column)) field.apply(*c);
}

void Connection::openSavepoint(const QString& name) { execute(QStringLiteral("SAVEPOINT ") + name); }
void Connection::releaseSavepoint(const QString& name) { execute(QStringLiteral("RELEASE SAVEPOINT ") + name); }
void Connection::rollbackToSavepoint(const QString& name) { execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name); }

Transaction Connection::transaction() {
    // With one level open, depth_ is 1 and the savepoint is velmarp_sp2, the name endTransaction
    // builds again from level 2. The counter rises after the engine has accepted, so a failed
    // start leaves it unchanged.
    if (depth_ == 0)
        beginTransaction();
    else
        openSavepoint(QStringLiteral("velmarp_sp%1").arg(depth_ + 1));
    ++depth_;
    return Transaction(this, depth_);
}

void Connection::endTransaction(int level, bool commit) {
    if (level != depth_)
        throw DbError(ErrEngine, QStringLiteral("Transazioni annidate concluse fuori ordine."));
    // Every deferred write came after the innermost level was opened.
    if (!commit) discardUncommitted();
    if (level == 1) {
        try {
            execute(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // A failed COMMIT leaves the transaction open for a rollback; a
            // transaction the engine already ended is over either way.
            if (engineInTransaction()) {
                // After a failed COMMIT depth_ stays 1, so the same level can still be ended with
                // a rollback.
                if (!commit) depth_ = 0;
                throw;
            }
            // The engine has already ended the transaction: a failed COMMIT is still reported,
            // while a failed ROLLBACK has nothing left to undo and counts as done.
            depth_ = 0;
            if (commit) throw;
            return;
        }
        depth_ = 0;
        return;
    }
    const QString name = QStringLiteral("velmarp_sp%1").arg(level);
    if (commit) {
        releaseSavepoint(name);
        --depth_;
        return;
    }
    try {
        rollbackToSavepoint(name);
        // ROLLBACK TO undoes the work but keeps the savepoint on the engine's stack; the release
        // takes it off.
        releaseSavepoint(name);
    } catch (const DbError&) {
        // The level counts as closed even on failure, so the enclosing one passes the order check
        // and can be rolled back.
        depth_ = level - 1;
        throw;
    }
    depth_ = level - 1;
}

std::unique_ptr<Connection> OpenConnection(const ConnectionSettings& settings) {
    if (settings.engine == Engine::PostgreSQL) return PostgresConnection::open(settings);
    return SqliteConnection::open(settings);
}

}  // namespace velmarp::db
