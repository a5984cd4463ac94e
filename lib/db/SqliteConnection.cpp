/*
 * Runs SQL on one SQLite file and turns its rows into typed values. Opening checks the path, sets
 * the file up and attaches the work database. From then on, executing and reading both lease a
 * prepared statement by its SQL text, bind the parameters, step it, and give it back when the
 * lease goes out of scope. Columns are described after the first step, and that description
 * decides how each stored value is decoded. The handle is opened without SQLite's own mutex and
 * the statement cache has no lock, so two threads must not use one connection at the same time.
 */
#include "db/SqliteConnection.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#include "core/Prompt.h"
#include "db/LockWait.h"
#include "db/NetworkFileSystem.h"
#include "db/PlannerStatistics.h"
#include "db/StoredForms.h"

namespace velmarp::db {

namespace {

// Matches parts of the declared type, and the order of the tests counts: BIGINT gives adInteger,
// DOUBLE PRECISION gives adDouble, VARCHAR(20) matches nothing and ends as text. An expression has
// no declared type, so the pointer is null and it counts as text too.
int typeCodeOfDeclared(const char* declared) {
    if (!declared) return adVarWChar;
    const QByteArray d = QByteArray(declared).toUpper();
    if (d.contains("INT")) return adInteger;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB")) return adDouble;
    if (d.contains("BLOB")) return adLongVarBinary;
    return adVarWChar;
}

// Decodes by the column's storage kind only when SQLite holds the type that kind is stored as;
// otherwise it falls through to the plain value at the end. The type must be read first, because
// the text call below may convert the value in place. A NULL in a Boolean column reads as false,
// in other columns as null.
Value decodeColumn(sqlite3_stmt* stmt, int i, const FieldInfo& field) {
    const int type = sqlite3_column_type(stmt, i);
    if (type == SQLITE_NULL) return field.storage == StorageKind::Boolean ? Value(false) : Value::null();
    if (field.storage) {
        switch (*field.storage) {
        case StorageKind::Money:
            // Money and Decimal8 are held as whole counts of their units, the same form bind()
            // writes, so no rounding happens on the way in or out.
            if (type == SQLITE_INTEGER) return Value(Money::fromUnits(sqlite3_column_int64(stmt, i)));
            break;
        case StorageKind::Decimal8:
            if (type == SQLITE_INTEGER) return Value(Decimal8::fromUnits(sqlite3_column_int64(stmt, i)));
            break;
        case StorageKind::Boolean:
            if (type == SQLITE_INTEGER) return Value(sqlite3_column_int64(stmt, i) != 0);
            break;
        case StorageKind::DateTime:
            if (type == SQLITE_TEXT) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                const QDateTime dt = ParseStoredDateTime(p, size_t(sqlite3_column_bytes(stmt, i)));
                // Text that is not a valid stored date is not lost: it leaves the switch and is
                // returned as text.
                if (dt.isValid()) return Value(dt);
            }
            break;
        case StorageKind::Text:
            // A number found in a text column is converted by SQLite. The text call has to come
            // before the byte count, which then gives the length of the converted UTF-8 text.
            if (type != SQLITE_BLOB) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                return Value(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
            }
            break;
        case StorageKind::Integer:
        case StorageKind::Bytes:
            break;
        }
    }
    // The value as the engine holds it (an expression, or a stray value a
    // column of another storage still carries from an old archive).
    switch (type) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return Value(QByteArray(p, sqlite3_column_bytes(stmt, i)));
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Value(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
    }
    }
}

// Spaces and semicolons after a statement do not count as a second one, so "COMMIT; " passes.
// Other characters do, including those of a trailing SQL comment.
bool isBlank(const char* tail) {
    if (!tail) return true;
    for (; *tail; ++tail)
        if (!isspace(static_cast<unsigned char>(*tail)) && *tail != ';') return false;
    return true;
}

}  // namespace

// A prepared statement leased from the connection's cache (or prepared for
// this use only when the cached one is busy, e.g. a nested reading).
class SqliteConnection::Statement {
public:
    Statement(SqliteConnection& c, const QString& sql) : c_(c), sql_(sql) {
        c.countRoundTrip();
        auto it = c.statements_.find(sql);
        // A busy entry is still being stepped by an outer reading. Sharing it would reset that
        // reading's position and parameters, so the same SQL used inside a row callback gets a
        // statement of its own.
        if (it != c.statements_.end() && !it->second.busy) {
            cached_ = &it->second;
            stmt_ = cached_->stmt;
            cached_->busy = true;
            return;
        }
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(c.db_, utf8.constData(), int(utf8.size()), &stmt_, &tail) != SQLITE_OK)
            throw c.error(sql);
        // SQLite reports success with no statement when the text holds only blanks or comments.
        if (!stmt_) throw DbError(ErrEngine, QStringLiteral("Istruzione SQL vuota."), {}, MaskSqlValues(sql));
        // Only the first statement was compiled. The rest is copied, since `tail` points into the
        // local `utf8`, and the statement stays out of the cache; the callers that accept SQL from
        // outside refuse it by looking at tail().
        if (!isBlank(tail)) {
            tail_ = QByteArray(tail);
            return;
        }
        // Not at the end means the busy case: that entry stays and this statement is finalized
        // after use. At 200 entries all the idle ones go at once; busy ones survive, so the cache
        // can exceed 200 while many are in use.
        if (it == c.statements_.end()) {
            if (c.statements_.size() >= 200) c.dropIdleStatements();
            cached_ = &c.statements_.emplace(sql, Cached{stmt_, true, {}, 0, nullptr}).first->second;
        }
    }
    ~Statement() {
        if (cached_) {
            // The reset ends the reading and lets go of the locks it held. Clearing the bindings
            // must happen here, before `keep_` is destroyed, because text and blob parameters
            // point into its buffers.
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
            cached_->busy = false;
        } else {
            sqlite3_finalize(stmt_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    const QByteArray& tail() const { return tail_; }

    // The result's fields, described once per cached statement.
    std::shared_ptr<const std::vector<FieldInfo>> fields() {
        // The counter rises each time SQLite compiles the statement again after a schema change.
        // Described at 0 and now at 1, the columns may differ, so they are read again; a different
        // catalogue has the same effect.
        const int prepares = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (cached_ && cached_->fields && cached_->prepareCount == prepares && cached_->catalogue == c_.catalogue())
            return cached_->fields;
        auto described = std::make_shared<const std::vector<FieldInfo>>(c_.describe(stmt_));
        if (cached_) {
            cached_->fields = described;
            cached_->prepareCount = prepares;
            cached_->catalogue = c_.catalogue();
        }
        return described;
    }

    void bind(const std::vector<Value>& params) {
        // SQLite would take a parameter that was not given as NULL without any error, so the count
        // is compared before binding.
        if (sqlite3_bind_parameter_count(stmt_) != int(params.size()))
            throw DbError(ErrEngine,
                          QStringLiteral("L'istruzione attende %1 parametri, ne sono stati dati %2.")
                              .arg(sqlite3_bind_parameter_count(stmt_))
                              .arg(params.size()),
                          {}, MaskSqlValues(sql_));
        // Holds the bytes of text and blob parameters for as long as the statement may read them,
        // since SQLITE_STATIC makes SQLite keep the pointer and not a copy.
        keep_.clear();
        keep_.reserve(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, the vector from 0.
            const int n = int(i) + 1;
            const Value& v = params[i];
            int rc = SQLITE_OK;
            switch (v.kind()) {
            case Value::Kind::Empty:
            case Value::Kind::Null: rc = sqlite3_bind_null(stmt_, n); break;
            case Value::Kind::Bool: rc = sqlite3_bind_int(stmt_, n, v.toBool() ? 1 : 0); break;
            case Value::Kind::Int: rc = sqlite3_bind_int64(stmt_, n, v.toInt()); break;
            case Value::Kind::Double: rc = sqlite3_bind_double(stmt_, n, v.toDouble()); break;
            case Value::Kind::Money: rc = sqlite3_bind_int64(stmt_, n, v.toMoney().units()); break;
            case Value::Kind::Decimal: rc = sqlite3_bind_int64(stmt_, n, v.toDecimal().units()); break;
            case Value::Kind::DateTime: {
                char buf[20];
                WriteStoredDateTime(v.toDateTime(), buf);
                // `buf` ends with this case, so SQLite must take its own copy. The length 19
                // leaves out the closing zero.
                rc = sqlite3_bind_text(stmt_, n, buf, 19, SQLITE_TRANSIENT);
                break;
            }
            case Value::Kind::Text: {
                keep_.push_back(v.toText().toUtf8());
                const QByteArray& b = keep_.back();
                rc = sqlite3_bind_text64(stmt_, n, b.constData(), sqlite3_uint64(b.size()), SQLITE_STATIC,
                                         SQLITE_UTF8);
                break;
            }
            case Value::Kind::Bytes: {
                keep_.push_back(v.toBytes());
                const QByteArray& b = keep_.back();
                rc = sqlite3_bind_blob64(stmt_, n, b.constData(), sqlite3_uint64(b.size()), SQLITE_STATIC);
                break;
            }
            }
            if (rc != SQLITE_OK) throw c_.error(sql_);
        }
    }

    // SQLITE_ROW or SQLITE_DONE; anything else throws.
    int step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
        throw c_.error(sql_);
    }

private:
    SqliteConnection& c_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
    Cached* cached_ = nullptr;  // the cache's entry, when the statement is the cached one
    QByteArray tail_;
    std::vector<QByteArray> keep_;
};

class SqliteConnection::Row final : public RowView {
public:
    Row(sqlite3_stmt* stmt, const std::vector<FieldInfo>& fields) : stmt_(stmt), fields_(fields) {}
    int fieldCount() const override { return int(fields_.size()); }
    const FieldInfo& field(int index) const override { return fields_.at(size_t(index)); }
    Value value(int index) const override { return decodeColumn(stmt_, index, fields_.at(size_t(index))); }
    // Looks at the stored column, so a NULL in a Boolean column is true here although value()
    // gives false.
    bool isNull(int index) const override { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_;
    // Borrowed, like the statement: the caller must keep both alive for as long as the row is
    // used.
    const std::vector<FieldInfo>& fields_;
};

std::unique_ptr<Connection> SqliteConnection::open(const ConnectionSettings& settings) {
    const QString path = settings.path;
    // The checks up to the open call give each wrong path its own error number and message, where
    // SQLite would mostly say only that it cannot open the file.
    if (path.trimmed().isEmpty())
        throw DbError(ErrPathNotValid, QStringLiteral("Percorso dell'archivio non indicato."));
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("mdb") || suffix == QLatin1String("accdb"))
        throw DbError(ErrEngine, QStringLiteral("L'archivio %1 è in formato Access: va importato, non può essere "
                                                "aperto direttamente.")
                                     .arg(path));
    if (!QFileInfo(info.absolutePath()).isDir())
        throw DbError(ErrPathNotFound, QStringLiteral("La cartella dell'archivio non esiste: %1").arg(info.absolutePath()));
    if (!info.exists() && !settings.createIfMissing)
        throw DbError(ErrPathNotValid, QStringLiteral("Archivio non trovato: %1").arg(path));
    if (info.exists() && !info.isFile())
        throw DbError(ErrPathNotValid, QStringLiteral("Il percorso non indica un archivio: %1").arg(path));

    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (settings.createIfMissing ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed. It is null only when memory ran out, and closing null does nothing.
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("memoria insufficiente");
        sqlite3_close(db);
        throw SqliteError(rc, text + QStringLiteral(" (") + path + QLatin1Char(')'), {});
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, settings.busyTimeoutMs);
    const bool exclusive = IsOnNetworkFileSystem(info.absolutePath());
    // From here the object owns the handle, so an exception in the setup below closes it.
    std::unique_ptr<SqliteConnection> c(new SqliteConnection(db, path, exclusive, settings.busyTimeoutMs));
    try {
        // Must come before the first access in WAL mode: only then does SQLite keep the WAL index
        // in its own memory instead of a shared-memory file, which does not work across machines.
        if (exclusive) c->pragma(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        c->pragma(QStringLiteral("PRAGMA journal_mode = WAL"));
        c->pragma(QStringLiteral("PRAGMA foreign_keys = ON"));
        c->pragma(QStringLiteral("ATTACH DATABASE '' AS ") + QLatin1String(WorkSchema));
        // Reading the schema now makes a damaged file, or one held by another
        // workstation in exclusive mode, fail here rather than later.
        c->pragma(QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
    } catch (const DbError& e) {
        // A lock met during setup means that someone else holds the whole file, so it gets its own
        // number; the text and native code are passed on. Other errors go through unchanged.
        if (e.number() == ErrTableLocked || e.number() == ErrTableLockedExclusively)
            throw DbError(ErrOpenedExclusively, e.description(), e.nativeCode(), e.sql());
        throw;
    }
    if (exclusive)
        ShowMessage(QStringLiteral("L'archivio %1 si trova in una cartella di rete: viene aperto in modo esclusivo, "
                                   "da una sola postazione alla volta. Per lavorare da più postazioni insieme "
                                   "occorre la modalità server (PostgreSQL).")
                        .arg(path),
                    QStringLiteral("Apertura archivio"), PromptIcon::Information);
    return c;
}

SqliteConnection::SqliteConnection(sqlite3* db, QString path, bool exclusive, int busyTimeoutMs)
    : db_(db), path_(std::move(path)), exclusive_(exclusive), busyTimeoutMs_(busyTimeoutMs) {}

SqliteConnection::~SqliteConnection() {
    // Statements go first: with one still open, sqlite3_close_v2 would put off the real closing of
    // the file. The rollback therefore runs through sqlite3_exec and not through the cache.
    for (const auto& [sql, s] : statements_) sqlite3_finalize(s.stmt);
    statements_.clear();
    if (inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

// Busy entries must stay, because a living Statement holds a pointer to its entry and will reset
// it at its end.
void SqliteConnection::dropIdleStatements() {
    for (auto it = statements_.begin(); it != statements_.end();) {
        if (it->second.busy) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->second.stmt);
        it = statements_.erase(it);
    }
}

// Reads the handle's latest error, so it has to be called straight after the failing call, before
// another one on the same handle replaces it.
DbError SqliteConnection::error(const QString& sql) const {
    return SqliteError(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)), sql);
}

void SqliteConnection::pragma(const QString& sql) {
    Statement s(*this, sql);
    while (s.step() == SQLITE_ROW) {
    }
}

int64_t SqliteConnection::execute(const QString& sql, const std::vector<Value>& params) {
    // The change counter runs for the life of the connection, so the result is a difference: 40
    // before and 43 after gives 3. It includes rows changed by triggers and foreign key actions.
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    {
        Statement s(*this, sql);
        if (!s.tail().isEmpty())
            throw DbError(ErrEngine, QStringLiteral("Una istruzione per volta: il testo ne contiene più di una."), {},
                          MaskSqlValues(sql));
        s.bind(params);
        // Rows returned by the statement, such as those of a RETURNING clause, are discarded.
        while (s.step() == SQLITE_ROW) {
        }
    }
    const int64_t changed = int64_t(sqlite3_total_changes64(db_) - before);
    // Runs after the block above, when the COMMIT statement has been given back. The comparison is
    // exact, so "commit" or "COMMIT;" would not start the check.
    if (sql == QLatin1String("COMMIT")) checkStatisticsAfterCommit();
    return changed;
}

std::vector<FieldInfo> SqliteConnection::describe(sqlite3_stmt* stmt) const {
    const int n = sqlite3_column_count(stmt);
    std::vector<FieldInfo> fields(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        FieldInfo& f = fields[size_t(i)];
        f.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        // Table and origin names are null for an expression, which leaves both fields empty. These
        // calls exist only in a SQLite built with column metadata.
        if (const char* t = sqlite3_column_table_name(stmt, i)) f.table = QString::fromUtf8(t);
        if (const char* o = sqlite3_column_origin_name(stmt, i)) f.column = QString::fromUtf8(o);
        f.typeCode = typeCodeOfDeclared(sqlite3_column_decltype(stmt, i));
        // Comes last, so it receives a field whose names and declared type are already filled in.
        applyCatalogue(f);
    }
    return fields;
}

// Results are described after the first step: a statement prepared before a
// change of schema is prepared again there, and its columns are known only then.
void SqliteConnection::fetch(const QString& sql, const std::vector<Value>& params, std::vector<FieldInfo>& fields,
                             std::vector<std::vector<Value>>& rows) {
    Statement s(*this, sql);
    if (!s.tail().isEmpty())
        throw DbError(ErrEngine, QStringLiteral("Una lettura ammette una sola istruzione."), {}, MaskSqlValues(sql));
    s.bind(params);
    sqlite3_stmt* stmt = s.get();
    int rc = s.step();
    // A description passed in by the caller is kept when its column count fits the result; an
    // empty or differently sized one is replaced. Rows are added to `rows`, which is not emptied
    // first.
    if (fields.empty() || int(fields.size()) != sqlite3_column_count(stmt)) fields = *s.fields();
    const size_t n = fields.size();
    for (; rc == SQLITE_ROW; rc = s.step()) {
        std::vector<Value> row;
        row.reserve(n);
        for (size_t i = 0; i < n; ++i) row.push_back(decodeColumn(stmt, int(i), fields[i]));
        rows.push_back(std::move(row));
    }
}

void SqliteConnection::forEachRow(const QString& sql, const std::vector<Value>& params,
                                  const std::function<bool(const RowView&)>& onRow) {
    Statement s(*this, sql);
    if (!s.tail().isEmpty())
        throw DbError(ErrEngine, QStringLiteral("Una lettura ammette una sola istruzione."), {}, MaskSqlValues(sql));
    s.bind(params);
    int rc = s.step();
    const std::shared_ptr<const std::vector<FieldInfo>> fields = s.fields();
    // One view serves all rows and reads the statement's current one, so a callback must copy what
    // it needs and not keep the view. The local `fields` pointer keeps the description alive for
    // it.
    const Row row(s.get(), *fields);
    for (; rc == SQLITE_ROW; rc = s.step())
        if (!onRow(row)) break;
}

// Takes the write lock, waiting for another workstation's in short steps
// that are shown, up to the busy timeout; then the lock conflict is thrown.
void SqliteConnection::beginTransaction() {
    constexpr int kStepMs = 100;
    QElapsedTimer waited;
    waited.start();
    bool shown = false;
    auto endWait = [&] {
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
        if (shown) ShowLockWait(int(waited.elapsed()), busyTimeoutMs_, true);
    };
    // With a timeout of 250 ms, tries that each wait their full step end near 100, 200 and 300 ms,
    // and the third one throws. A timeout of 0 makes the first conflict final.
    sqlite3_busy_timeout(db_, std::min(kStepMs, busyTimeoutMs_));
    for (;;) {
        try {
            // Plain BEGIN would take no lock until the first write, and the conflict would then
            // appear in the middle of the work.
            execute(QStringLiteral("BEGIN IMMEDIATE"));
            break;
        } catch (const DbError& e) {
            // Every step that met the lock is shown, the last one too: on a busy
            // machine the first step alone can outlast the whole timeout.
            if (e.isLockConflict()) {
                shown = true;
                ShowLockWait(int(waited.elapsed()), busyTimeoutMs_, false);
            }
            if (!e.isLockConflict() || waited.elapsed() >= busyTimeoutMs_) {
                // The full timeout must be restored on this path as well, or later statements
                // would give up after one short step.
                endWait();
                throw;
            }
        }
    }
    endWait();
}

// SQLite switches autocommit off for as long as a transaction is open.
bool SqliteConnection::engineInTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

QStringList SqliteConnection::tableNames() {
    QStringList names;
    // The escape makes the underscore literal; unescaped it matches any character, and a table
    // called sqliteData would be left out too. UNION lists a name present in both databases once.
    const QString sql = QStringLiteral(
        "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "UNION SELECT name FROM %1.sqlite_master WHERE type = 'table' "
        "ORDER BY 1 COLLATE NOCASE")
                            .arg(QLatin1String(WorkSchema));
    forEachRow(sql, {}, [&](const RowView& r) {
        names << r.value(0).toText();
        return true;
    });
    return names;
}

int64_t SqliteConnection::schemaVersion(const char* database) {
    Statement s(*this, QStringLiteral("PRAGMA %1.schema_version").arg(QLatin1String(database)));
    // A missing row gives -1.
    return s.step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
}

// Every schema change, by any connection, moves the file's schema version;
// a rollback can move it back to a value already seen, so it forgets them.
bool SqliteConnection::hasTable(const QString& table) {
    // The versions are read before the names. A table created in between is then stored under the
    // older version, and the next call reads again instead of trusting an outdated list.
    const int64_t mainVersion = schemaVersion("main");
    const int64_t workVersion = schemaVersion(WorkSchema);
    if (!tables_ || tables_->mainVersion != mainVersion || tables_->workVersion != workVersion) {
        KnownTables known{mainVersion, workVersion, {}};
        for (const QString& name : tableNames()) known.names.insert(name.toCaseFolded());
        tables_ = std::move(known);
    }
    return tables_->names.contains(table.toCaseFolded());
}

// For example, a table created in a transaction moves the version from 7 to 8 and its name is
// remembered at 8. After a rollback to 7, another change reaches 8 again, and the old names would
// seem current.
void SqliteConnection::discardUncommitted() { tables_.reset(); }

void SqliteConnection::checkStatisticsAfterCommit() {
    const long long changes = sqlite3_total_changes64(db_);
    if (changes - changesAtStatisticsCheck_ < kChangesBeforeStatisticsCheck) return;
    // Moved before the call, so a COMMIT run on this connection during the check does not start it
    // a second time.
    changesAtStatisticsCheck_ = changes;
    KeepPlannerStatistics(*this);
}

QStringList SqliteConnection::viewNames() {
    QStringList names;
    forEachRow(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'view' ORDER BY name COLLATE NOCASE"),
               {}, [&](const RowView& r) {
                   names << r.value(0).toText();
                   return true;
               });
    return names;
}

// An unknown table gives an empty list, not an error. `pk` is 0 outside the key and otherwise the
// column's place in it, counted from 1.
std::vector<LiveColumn> SqliteConnection::columns(const QString& table) {
    std::vector<LiveColumn> cols;
    int pkCount = 0;
    forEachRow(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"),
               {table}, [&](const RowView& r) {
                   LiveColumn c;
                   c.name = r.value(0).toText();
                   c.declaredType = r.value(1).toText();
                   c.nullable = r.value(2).toInt() == 0;
                   c.defaultSql = r.value(3).toText();
                   c.primaryKey = r.value(4).toInt() > 0;
                   if (c.primaryKey) ++pkCount;
                   cols.push_back(c);
                   return true;
               });
    if (pkCount == 1) {
        bool autoincrement = false;
        forEachRow(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ? "
                                  "UNION ALL SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?")
                       .arg(QLatin1String(WorkSchema)),
                   {table, table}, [&](const RowView& r) {
                       autoincrement = r.value(0).toText().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
                       return false;
                   });
        for (LiveColumn& c : cols)
            if (c.primaryKey && c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                c.autoIncrement = autoincrement;
    }
    return cols;
}

QStringList SqliteConnection::livePrimaryKey(const QString& table) {
    QStringList keys;
    // Ordered by place in the key, not in the table: PRIMARY KEY (b, a) gives b, then a.
    forEachRow(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table},
               [&](const RowView& r) {
                   keys << r.value(0).toText();
                   return true;
               });
    return keys;
}

}  // namespace velmarp::db
