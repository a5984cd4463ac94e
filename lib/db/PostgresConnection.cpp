/*
 * Runs the program's SQL on a PostgreSQL server through libpq and turns the text results into
 * typed values. A statement gets its ? marks numbered, is remembered by its SQL and is prepared
 * from its second run. Writes that can wait are queued and leave in one pipeline with the next
 * statement that needs an answer. A field's type comes from the server's type number, refined by a
 * catalogue found through the relations loaded at opening. The callback of a row-by-row reading
 * may send other commands, so beforeCommand goes ahead of a command and empties the connection.
 */
#include "db/PostgresConnection.h"

#include <libpq-fe.h>

#include <QScopeGuard>
#include <charconv>
#include <deque>
#include <optional>

#include "db/StoredForms.h"
#include "db/ViewColumnOrigins.h"

namespace velmarp::db {

namespace {

// Numbers of PostgreSQL's built-in types, as PQftype reports them. They are the same on every
// server, unlike those of extension types such as citext, which fall to the default branches
// below.
enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, Float4Oid = 700, Float8Oid = 701,
    DateOid = 1082, TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700,
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

int typeCodeOfOid(Oid type) {
    switch (type) {
    case BoolOid: return adBoolean;
    case ByteaOid: return adLongVarBinary;
    case Int8Oid: return adBigInt;
    case Int2Oid: return adSmallInt;
    case Int4Oid: return adInteger;
    case Float4Oid: return adSingle;
    case Float8Oid: return adDouble;
    case DateOid: case TimestampOid: case TimestampTzOid: return adDate;
    case NumericOid: return adNumeric;
    default: return adVarWChar;
    }
}

bool isIntegerOid(Oid t) { return t == Int8Oid || t == Int2Oid || t == Int4Oid; }

// Turns one value from the server's text form into a Value. The catalogue's storage kind decides
// first, since an integer column may hold money units or a flag. When there is none, or the text
// does not fit it, control falls to the second switch, on the server's type, and at last to plain
// UTF-8 text. Callers test for null beforehand, as libpq gives an empty text for it.
Value decode(const char* p, int length, Oid type, const FieldInfo& field) {
    const size_t n = size_t(length);
    if (field.storage) {
        switch (*field.storage) {
        case StorageKind::Integer:
            if (auto v = ParseInteger(p, n)) return Value(static_cast<long long>(*v));
            break;
        case StorageKind::Money:
            if (isIntegerOid(type))
                if (auto v = ParseInteger(p, n)) return Value(Money::fromUnits(*v));
            break;
        case StorageKind::Decimal8:
            if (isIntegerOid(type))
                if (auto v = ParseInteger(p, n)) return Value(Decimal8::fromUnits(*v));
            break;
        case StorageKind::Boolean:
            // A flag may be a real boolean, sent as t or f, or a number, where anything but zero
            // is true.
            if (type == BoolOid) return Value(p[0] == 't');
            if (auto v = ParseInteger(p, n)) return Value(*v != 0);
            break;
        case StorageKind::DateTime: {
            const QDateTime dt = ParseStoredDateTime(p, n);
            if (dt.isValid()) return Value(dt);
            break;
        }
        case StorageKind::Text:
            if (type != ByteaOid) return Value(QString::fromUtf8(p, length));
            break;
        case StorageKind::Bytes:
            break;
        }
    }
    switch (type) {
    case BoolOid: return Value(p[0] == 't');
    case Int8Oid: case Int2Oid: case Int4Oid:
        if (auto v = ParseInteger(p, n)) return Value(static_cast<long long>(*v));
        break;
    case NumericOid:
        // Whole numbers are tried first, since the sum of a bigint column arrives as numeric; what
        // ParseInteger refuses is tried as a Decimal8, rounded half up.
        if (auto v = ParseInteger(p, n)) return Value(static_cast<long long>(*v));
        if (auto d = Decimal8::parse(std::string_view(p, n), Rounding::HalfUp)) return Value(*d);
        break;
    case Float4Oid: case Float8Oid: {
        double d = 0;
        auto r = std::from_chars(p, p + n, d);
        if (r.ec == std::errc()) return Value(d);
        break;
    }
    case DateOid: case TimestampOid: {
        const QDateTime dt = ParseStoredDateTime(p, n);
        if (dt.isValid()) return Value(dt);
        break;
    }
    case ByteaOid:
        // The server's hex form: the text \x4142 gives the two bytes 41 and 42. Text without the
        // prefix is taken as it stands.
        if (n >= 2 && p[0] == '\\' && p[1] == 'x') return Value(QByteArray::fromHex(QByteArray(p + 2, length - 2)));
        return Value(QByteArray(p, length));
    default:
        break;
    }
    return Value(QString::fromUtf8(p, length));
}

// Gives the server's own message with its detail in brackets. Without a result, or when the result
// carries no message field, as after a lost connection, the connection's last message stands in.
QString resultMessage(const PGresult* r, PGconn* conn) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary) {
        QString text = QString::fromUtf8(primary);
        if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
            text += QStringLiteral(" (") + QString::fromUtf8(detail) + QLatin1Char(')');
        return text;
    }
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

bool changesSchema(const QString& sql) {
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("ALTER")) ||
           head.startsWith(QLatin1String("DROP"));
}

}  // namespace

// Rewrites ? marks as the numbered ones PostgreSQL expects: a = ? AND b = '?' AND c = ? becomes a
// = $1 AND b = '?' AND c = $2. Quoted text, quoted names and comments after -- are copied
// unchanged. Going byte by byte works in UTF-8, where no byte of a longer character equals a
// quote, a dash or a question mark.
QByteArray NumberPlaceholders(const QString& sql) {
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    int number = 0;
    char quote = 0;
    for (int i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (quote) {
            out += c;
            if (c == quote) quote = 0;  // a doubled quote re-opens at once
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '-' && i + 1 < in.size() && in[i + 1] == '-') {
            while (i < in.size() && in[i] != '\n') out += in[i++];
            if (i < in.size()) out += '\n';
        } else if (c == '?') {
            out += '$';
            out += QByteArray::number(++number);
        } else {
            out += c;
        }
    }
    return out;
}

// Parameters in text form, each by its value's kind.
class PostgresConnection::Params {
public:
    // Encodes the values at once, so a deferred write keeps what they were when it was queued, and
    // a text that cannot be sent throws before the statement leaves.
    explicit Params(const std::vector<Value>& params, const QString& sql) {
        data_.reserve(params.size());
        for (const Value& v : params) {
            switch (v.kind()) {
            case Value::Kind::Empty:
            case Value::Kind::Null: data_.emplace_back(); break;
            case Value::Kind::Bool: data_.emplace_back(v.toBool() ? "true" : "false"); break;
            case Value::Kind::Int: data_.push_back(QByteArray::number(qlonglong(v.toInt()))); break;
            case Value::Kind::Double: {
                char buf[64];
                auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
                data_.emplace_back(buf, int(r.ptr - buf));
                break;
            }
            case Value::Kind::Money: data_.push_back(QByteArray::number(qlonglong(v.toMoney().units()))); break;
            case Value::Kind::Decimal: data_.push_back(QByteArray::number(qlonglong(v.toDecimal().units()))); break;
            case Value::Kind::DateTime: data_.push_back(StoredDateTimeBytes(v.toDateTime())); break;
            case Value::Kind::Text: {
                QByteArray b = v.toText().toUtf8();
                // libpq reads a text parameter up to its first zero byte, so such a text would be
                // stored cut short.
                if (b.contains('\0'))
                    throw DbError(ErrWrongValueType, QStringLiteral("Il testo contiene un carattere nullo non ammesso."),
                                  {}, MaskSqlValues(sql));
                data_.push_back(std::move(b));
                break;
            }
            case Value::Kind::Bytes: data_.push_back("\\x" + v.toBytes().toHex()); break;
            }
        }
        // Pointers are taken only once data_ is complete. Moving the object keeps them good, since
        // the vectors hand over their storage. A null pointer is how libpq is told NULL.
        values_.reserve(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const bool null = params[i].isNull() || params[i].isEmpty();
            values_.push_back(null ? nullptr : data_[i].constData());
        }
    }
    int count() const { return int(values_.size()); }
    const char* const* values() const { return values_.empty() ? nullptr : values_.data(); }

private:
    std::vector<QByteArray> data_;
    std::vector<const char*> values_;
};

// A write (or a savepoint's opening or release) sent with the next statement
// that needs an answer.
struct PostgresConnection::Deferred {
    QString sql;
    Params params;
    // Marks SAVEPOINT and RELEASE: these are not prepared, rollbackToSavepoint looks for them, and
    // one that was not carried out sets savepointsLost_.
    bool savepoint = false;
};

// A window on one row of a result; fields, types and result must outlive it. forEachRow points the
// same object at row after row, so a callback may use it only until it returns.
class PostgresConnection::Row final : public RowView {
public:
    Row(const std::vector<FieldInfo>& fields, const std::vector<Oid>& types) : fields_(fields), types_(types) {}
    void setResult(const PGresult* r, int row) {
        r_ = r;
        row_ = row;
    }
    int fieldCount() const override { return int(fields_.size()); }
    const FieldInfo& field(int index) const override { return fields_.at(size_t(index)); }
    bool isNull(int index) const override { return PQgetisnull(r_, row_, index); }
    Value value(int index) const override {
        const FieldInfo& f = fields_.at(size_t(index));
        // A null in a boolean column reads as false, as in fetch; the two have to agree.
        if (PQgetisnull(r_, row_, index)) return f.storage == StorageKind::Boolean ? Value(false) : Value::null();
        return decode(PQgetvalue(r_, row_, index), PQgetlength(r_, row_, index), types_[size_t(index)], f);
    }

private:
    const PGresult* r_ = nullptr;
    int row_ = 0;
    const std::vector<FieldInfo>& fields_;
    const std::vector<Oid>& types_;
};

// Opens the session, checks it and loads the relations. When a step fails the connection is
// closed: by PQfinish up to the hand-over to the object, by the destructor after it.
std::unique_ptr<Connection> PostgresConnection::open(const ConnectionSettings& settings) {
    // Named byte arrays, because keys and values hold bare pointers into them until
    // PQconnectdbParams has read them.
    const QByteArray host = settings.host.toUtf8();
    const QByteArray port = QByteArray::number(settings.port);
    const QByteArray database = settings.database.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    // Sent with the login, so these hold from the session's first statement. ISO,YMD fixes the
    // date text that ParseStoredDateTime is given, and lock_timeout is in milliseconds.
    const QByteArray options = "-c lock_timeout=" + QByteArray::number(settings.lockTimeoutMs) +
                               " -c DateStyle=ISO,YMD -c standard_conforming_strings=on"
                               " -c client_min_messages=warning"
                               // A list's statement is short: compiling it (a second or more, where
                               // the planner overrates it) would cost far more than it saves.
                               " -c jit=off";
    std::vector<const char*> keys, values;
    auto add = [&](const char* k, const QByteArray& v) {
        // An empty setting is left out, which leaves libpq to its own default or environment
        // variable.
        if (v.isEmpty()) return;
        keys.push_back(k);
        values.push_back(v.constData());
    };
    add("host", host);
    add("port", port);
    add("dbname", database);
    add("user", user);
    add("password", password);
    add("options", options);
    const QByteArray sslMode = settings.sslMode.toUtf8(), sslRootCert = settings.sslRootCert.toUtf8();
    add("sslmode", sslMode);
    add("sslrootcert", sslRootCert);
    const QByteArray appName = "VELMARP", encoding = "UTF8", timeout = "10";
    add("application_name", appName);
    add("client_encoding", encoding);
    add("connect_timeout", timeout);
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    const QString where = QStringLiteral("%1@%2:%3")
                              .arg(settings.database, settings.host.isEmpty() ? QStringLiteral("localhost") : settings.host)
                              .arg(settings.port);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish.
        const QString text = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("memoria insufficiente");
        PQfinish(conn);
        const bool noDatabase = text.contains(QLatin1String("does not exist"));
        throw DbError(noDatabase ? ErrPathNotValid : ErrPathNotFound,
                      QStringLiteral("Impossibile collegarsi all'archivio %1: %2").arg(where, text));
    }
    // NumberPlaceholders takes a backslash in quoted text as an ordinary character. That is true
    // only with this setting on; otherwise it would lose track of where a string ends.
    const char* scs = PQparameterStatus(conn, "standard_conforming_strings");
    if (!scs || qstrcmp(scs, "on") != 0) {
        PQfinish(conn);
        throw DbError(ErrEngine, QStringLiteral("Il server %1 non usa standard_conforming_strings: collegamento rifiutato.")
                                     .arg(where));
    }
    std::unique_ptr<PostgresConnection> c(new PostgresConnection(conn, where));
    c->loadRelations();
    return c;
}

PostgresConnection::PostgresConnection(pg_conn* conn, QString description)
    : conn_(conn), description_(std::move(description)) {}

PostgresConnection::~PostgresConnection() { PQfinish(conn_); }

// Builds the exception from the result's SQLSTATE, or from an empty state when there is none. Call
// it before the result is cleared, as state and message are read from it.
DbError PostgresConnection::error(const pg_result* result, const QString& sql) const {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return PostgresError(state ? QString::fromLatin1(state) : QString(), resultMessage(result, conn_), sql);
}

// Finds or adds the remembered form of a statement. The reference is good only until a call that
// adds or clears entries, so sendWithDeferred looks each statement up again. At 1000 entries the
// store is emptied, unless forgetPrepared has to put that off.
PostgresConnection::Statement& PostgresConnection::statement(const QString& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return *it;
    if (statements_.size() >= 1000) forgetPrepared();
    return *statements_.insert(sql, Statement{NumberPlaceholders(sql), {}, false});
}

// Drops the remembered statements and, when the session can still run one,
// their prepared forms on the server.
void PostgresConnection::forgetPrepared() {
    if (preparedCount_ > 0) {
        // The server refuses commands in a failed transaction; clearing the entries alone would
        // lose the names of forms that still exist there.
        if (PQtransactionStatus(conn_) == PQTRANS_INERROR) return;  // kept until the rollback
        beforeCommand();
        Result r(PQexec(conn_, "DEALLOCATE ALL"));
        preparedCount_ = 0;
    }
    statements_.clear();
}

// Prepares a statement the second time it is met, so every later run skips
// parsing and planning.
void PostgresConnection::prepareIfSeen(Statement& s) {
    if (s.prepared.isEmpty() && s.seen && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
        const QByteArray name = "velmarp_" + QByteArray::number(++preparedCount_);
        beforeCommand();
        Result prepared(PQprepare(conn_, name.constData(), s.text.constData(), 0, nullptr));
        // When the server refuses, the name stays empty, the statement goes out as plain text and
        // the next run tries again.
        if (prepared && PQresultStatus(prepared.get()) == PGRES_COMMAND_OK) s.prepared = name;
    }
    s.seen = true;
}

// Queues the statement without waiting for it; the caller reads the results. No parameter types
// are given, so the server infers them from the context of each $n.
bool PostgresConnection::send(const Statement& s, const Params& p) {
    return s.prepared.isEmpty()
               ? PQsendQueryParams(conn_, s.text.constData(), p.count(), nullptr, p.values(), nullptr, nullptr, 0)
               : PQsendQueryPrepared(conn_, s.prepared.constData(), p.count(), p.values(), nullptr, nullptr, 0);
}

// Runs one statement to its end and gives back its complete result, which the caller has to clear.
// Writes that wait go first: with any queued, the statement takes the pipeline. A failure throws
// and leaves no result to free.
pg_result* PostgresConnection::run(const QString& sql, const std::vector<Value>& params) {
    const Params p(params, sql);
    Statement& s = statement(sql);
    prepareIfSeen(s);
    if (!deferred_.empty()) return runAfterDeferred(sql, p);
    beforeCommand();
    PGresult* r = s.prepared.isEmpty()
                      ? PQexecParams(conn_, s.text.constData(), p.count(), nullptr, p.values(), nullptr, nullptr, 0)
                      : PQexecPrepared(conn_, s.prepared.constData(), p.count(), p.values(), nullptr, nullptr, 0);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const DbError e = error(r, sql);
        PQclear(r);
        throw e;
    }
    return r;
}

// Queues a write within a transaction and runs it at once outside one. The error of a queued write
// surfaces in a later call, in an exception built from the write's own SQL.
void PostgresConnection::executeDeferred(const QString& sql, const std::vector<Value>& params) {
    if (!inTransaction()) {
        execute(sql, params);
        return;
    }
    deferred_.push_back({sql, Params(params, sql)});
}

// Going back to a savepoint leaves what waits before it (rollbackToSavepoint).
void PostgresConnection::discardUncommitted() {
    if (transactionDepth() <= 1) deferred_.clear();
}

// The savepoints a transaction opens and releases travel, as deferred writes
// do, with the next statement that needs an answer. Going back to one whose
// opening has not left yet drops what waits from there on, its release
// included, and sends nothing.
void PostgresConnection::openSavepoint(const QString& name) {
    const QString sql = QStringLiteral("SAVEPOINT ") + name;
    deferred_.push_back({sql, Params({}, sql), true});
}

void PostgresConnection::releaseSavepoint(const QString& name) {
    // The server never saw this savepoint, since rollbackToSavepoint dropped its opening;
    // releasing it there would fail and stop the transaction. The mark serves once.
    if (!releaseDropped_.isEmpty() && name == releaseDropped_) {
        releaseDropped_.clear();
        return;
    }
    const QString sql = QStringLiteral("RELEASE SAVEPOINT ") + name;
    deferred_.push_back({sql, Params({}, sql), true});
}

// With write A, SAVEPOINT s and write B waiting, going back to s cuts the queue to A and sends
// nothing. The search runs from the end, so a name used twice means its latest opening.
void PostgresConnection::rollbackToSavepoint(const QString& name) {
    const QString opening = QStringLiteral("SAVEPOINT ") + name;
    for (size_t i = deferred_.size(); i-- > 0;)
        if (deferred_[i].savepoint && deferred_[i].sql == opening) {
            deferred_.erase(deferred_.begin() + std::ptrdiff_t(i), deferred_.end());
            releaseDropped_ = name;
            return;
        }
    deferred_.clear();  // every write waiting came after the savepoint was opened
    // Set when a pipeline failed with an opening or a release not carried out: the savepoints on
    // the server then no longer match the program's.
    if (savepointsLost_)
        throw DbError(ErrEngine, QStringLiteral("Il punto di salvataggio %1 non è più valido: l'intera transazione "
                                                "va annullata.")
                                     .arg(name));
    Connection::rollbackToSavepoint(name);  // gone back to on the server
}

// Sends the deferred writes and then the statement `sql` in one pipeline and
// reads the writes' outcomes: the statement's results are the
// next to read, then the end of the pipeline (endPipeline). When a write
// fails, or a statement cannot be sent, the pipeline is ended and the first
// failure thrown.
void PostgresConnection::sendWithDeferred(const QString& sql, const Params& p) {
    std::vector<Deferred> writes;
    writes.swap(deferred_);  // sent now or, when the lot fails, never
    // Preparing waits for an answer, which libpq does not allow in pipeline mode, so it comes
    // before entering it.
    for (Deferred& w : writes)
        if (!w.savepoint) prepareIfSeen(statement(w.sql));
    beforeCommand();
    if (!PQenterPipelineMode(conn_)) throw error(nullptr, writes.front().sql);
    std::optional<DbError> failure;
    size_t sent = 0;
    for (const Deferred& w : writes) {
        if (!send(statement(w.sql), w.params)) break;
        ++sent;
    }
    const bool all = sent == writes.size() && send(statement(sql), p);
    if (!all) failure = error(nullptr, sent < writes.size() ? writes[sent].sql : sql);
    // Marks the end of the pipeline. After an error the server skips what comes before this mark,
    // and endPipeline reads on to the result that answers it.
    PQpipelineSync(conn_);
    size_t ran = 0;  // the writes done before the first failure
    for (size_t i = 0; i < sent; ++i) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
            if (!failure) failure = error(nullptr, writes[i].sql);
            break;
        }
        const ExecStatusType status = PQresultStatus(r);
        // Statements behind a failed one come back as aborted, not as a fatal error, so they
        // neither replace the first failure nor count in ran.
        if (status == PGRES_FATAL_ERROR && !failure) failure = error(r, writes[i].sql);
        if (!failure && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) ++ran;
        PQclear(r);
        while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);  // the end of this write's results
    }
    // The pipeline stays open here: the caller reads the statement's results and then calls
    // endPipeline.
    if (!failure) return;
    // Take W1, SAVEPOINT a, W2. If W2 fails, ran is 2 and a still stands on the server; if W1
    // fails, ran is 0 and a was never opened. A failed send leaves ran at 0, so each savepoint
    // command in the lot counts as lost.
    for (size_t i = ran; i < writes.size(); ++i) savepointsLost_ = savepointsLost_ || writes[i].savepoint;
    endPipeline();
    throw *failure;
}

// Reads what is left up to the pipeline's end, so the connection leaves it
// ready for the next statement.
void PostgresConnection::endPipeline() {
    bool between = false;  // two ends of results in a row: nothing more is coming
    for (;;) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
            if (between || PQstatus(conn_) == CONNECTION_BAD) break;
            between = true;
            continue;
        }
        between = false;
        // In a pipeline a null ends the results of one statement, not of the whole; the whole ends
        // with the sync result. PQexitPipelineMode succeeds only after that has been read.
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync) break;
    }
    PQexitPipelineMode(conn_);
}

// The deferred writes and the statement `sql` in one pipeline: the
// statement's result, or the first failure among them.
pg_result* PostgresConnection::runAfterDeferred(const QString& sql, const Params& p) {
    sendWithDeferred(sql, p);
    PGresult* answer = nullptr;
    std::optional<DbError> failure;
    // Reads to the null that ends this statement. The first good result is kept for the caller,
    // who clears it.
    while (PGresult* r = PQgetResult(conn_)) {
        const ExecStatusType status = PQresultStatus(r);
        if ((status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) && !answer) {
            answer = r;
            continue;
        }
        if (!failure && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) failure = error(r, sql);
        PQclear(r);
    }
    // Neither a result nor an error came, so the connection's own message is taken, before
    // endPipeline uses the connection again.
    if (!answer && !failure) failure = error(nullptr, sql);
    endPipeline();
    if (failure) {
        PQclear(answer);
        throw *failure;
    }
    return answer;
}

// Returns the number of rows the command touched. A COMMIT given here takes the writes still
// deferred to the server ahead of it.
int64_t PostgresConnection::execute(const QString& sql, const std::vector<Value>& params) {
    // The extended protocol (even without parameters) runs exactly one
    // statement; it travels with the deferred writes.
    const Result r(run(sql, params));
    // A changed table may change what a prepared statement returns.
    if (params.empty() && changesSchema(sql)) forgetPrepared();
    // The server answers the COMMIT of a transaction a failure stopped by
    // rolling it back: nothing was kept, which is no success.
    if (params.empty() && sql == QLatin1String("COMMIT") && qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        throw DbError(ErrEngine, QStringLiteral("La transazione era stata interrotta da un errore: nessuna modifica "
                                                "è stata registrata."),
                      {}, sql);
    // The count comes as text, such as 12 for twelve rows updated; commands that count nothing
    // give an empty string, hence 0.
    const char* n = PQcmdTuples(r.get());
    return (n && *n) ? std::strtoll(n, nullptr, 10) : 0;
}

// Maps each relation's oid to its name and its columns by number, the two figures a result gives
// for a field's origin. System and dropped columns are left out. The view origins are forgotten
// too, since a recreated view has a new oid and perhaps other columns.
void PostgresConnection::loadRelations() {
    beforeCommand();
    Result r(PQexec(conn_,
                    "SELECT c.oid, c.relname, a.attnum, a.attname, c.relkind FROM pg_class c "
                    "JOIN pg_namespace n ON n.oid = c.relnamespace "
                    "JOIN pg_attribute a ON a.attrelid = c.oid "
                    "WHERE c.relkind IN ('r', 'v', 'p', 'm') AND a.attnum > 0 AND NOT a.attisdropped "
                    "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                    "ORDER BY c.oid, a.attnum"));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw error(r.get(), QStringLiteral("pg_class"));
    relations_.clear();
    viewOrigins_.clear();
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        TableColumns& t = relations_[unsigned(std::strtoul(PQgetvalue(r.get(), i, 0), nullptr, 10))];
        t.table = QString::fromUtf8(PQgetvalue(r.get(), i, 1));
        t.columns.insert(std::atoi(PQgetvalue(r.get(), i, 2)), QString::fromUtf8(PQgetvalue(r.get(), i, 3)));
        t.isView = PQgetvalue(r.get(), i, 4)[0] == 'v';
    }
}

// Traces a view's column, for which the catalogue gave no storage, to the column it shows. For
// view A over view B over table T it takes two rounds: the first finds B and no storage, the
// second finds T, whose type, storage and size are copied. Table and column names stay the view's
// own. Giving up leaves the field as it was.
void PostgresConnection::applyViewOrigin(FieldInfo& field, unsigned view, int column) {
    // A view over a view is followed a few levels down.
    for (int level = 0; level < 4; ++level) {
        auto origins = viewOrigins_.find(view);
        if (origins == viewOrigins_.end()) {
            beforeCommand();
            const QByteArray oid = QByteArray::number(view);
            const char* values[] = {oid.constData()};
            Result r(PQexecParams(conn_,
                                  "SELECT ev_action FROM pg_rewrite WHERE ev_class = $1::oid AND rulename = '_RETURN'",
                                  1, nullptr, values, nullptr, nullptr, 0));
            if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw error(r.get(), QStringLiteral("pg_rewrite"));
            // A rule not found is remembered as an empty map, so the server is not asked again
            // until the relations are reloaded.
            origins = viewOrigins_.insert(view, PQntuples(r.get()) == 1
                                                    ? ViewColumnOrigins(QByteArray(PQgetvalue(r.get(), 0, 0)))
                                                    : QHash<int, std::pair<unsigned, int>>());
        }
        const auto origin = origins->find(column);
        if (origin == origins->end()) return;
        const auto relation = relations_.find(origin->first);
        if (relation == relations_.end()) return;
        FieldInfo source;
        source.table = relation->table;
        source.column = relation->columns.value(origin->second);
        applyCatalogue(source);
        if (source.storage) {
            field.typeCode = source.typeCode;
            field.storage = source.storage;
            field.size = source.size;
            return;
        }
        if (!relation->isView) return;
        view = origin->first;
        column = origin->second;
    }
}

// Describes the columns of a result. A computed column has no table and keeps the type of its Oid.
// A table not in the map, perhaps created since the last load, has the map reloaded at most once
// per result; with mayReload false, as in forEachRow, its fields keep their plain type.
std::vector<FieldInfo> PostgresConnection::describe(const pg_result* result, bool mayReload) {
    const int n = PQnfields(result);
    std::vector<FieldInfo> fields(static_cast<size_t>(n));
    bool reloaded = false;
    for (int i = 0; i < n; ++i) {
        FieldInfo& f = fields[size_t(i)];
        f.name = QString::fromUtf8(PQfname(result, i));
        f.typeCode = typeCodeOfOid(PQftype(result, i));
        const Oid table = PQftable(result, i);
        if (table == InvalidOid) continue;
        auto it = relations_.find(table);
        if (it == relations_.end() && mayReload && !reloaded) {
            loadRelations();
            reloaded = true;
            it = relations_.find(table);
        }
        if (it == relations_.end()) continue;
        f.table = it->table;
        f.column = it->columns.value(PQftablecol(result, i));
        applyCatalogue(f);
        if (!f.storage && it->isView) applyViewOrigin(f, table, PQftablecol(result, i));
    }
    return fields;
}

// Appends the complete result to `rows`. A field list of the right length is taken over from the
// caller and not described again, so pass a filled list only for the same statement.
void PostgresConnection::fetch(const QString& sql, const std::vector<Value>& params, std::vector<FieldInfo>& fields,
                               std::vector<std::vector<Value>>& rows) {
    Result r(run(sql, params));
    const int nf = PQnfields(r.get());
    if (fields.empty() || int(fields.size()) != nf) fields = describe(r.get(), true);
    std::vector<Oid> types(static_cast<size_t>(nf));
    for (int i = 0; i < nf; ++i) types[size_t(i)] = PQftype(r.get(), i);
    const int nr = PQntuples(r.get());
    rows.reserve(rows.size() + size_t(nr));
    for (int row = 0; row < nr; ++row) {
        std::vector<Value> values;
        values.reserve(size_t(nf));
        for (int i = 0; i < nf; ++i) {
            const FieldInfo& f = fields[size_t(i)];
            if (PQgetisnull(r.get(), row, i))
                values.push_back(f.storage == StorageKind::Boolean ? Value(false) : Value::null());
            else
                values.push_back(decode(PQgetvalue(r.get(), row, i), PQgetlength(r.get(), row, i), types[size_t(i)], f));
        }
        rows.push_back(std::move(values));
    }
}

// A row-by-row reading: the results still to hand to the caller once a
// command sent from inside it made it read the rest at once.
struct PostgresConnection::Reading {
    std::deque<Result> buffered;
    bool drained = false;
    bool pipelined = false;  // sent after deferred writes: the pipeline ends after its results
};

// Goes before each command sent: libpq carries one at a time, so results still arriving for an
// open reading are moved to memory. Looking at the innermost reading is enough, because the outer
// ones were drained when it was started.
void PostgresConnection::beforeCommand() {
    if (!readings_.empty() && !readings_.back()->drained) {
        Reading& open = *readings_.back();
        while (PGresult* raw = PQgetResult(conn_)) open.buffered.emplace_back(raw);
        if (open.pipelined) endPipeline();
        open.drained = true;
    }
    countRoundTrip();
}

// Takes what has already arrived without waiting: PQgetResult is called only when PQisBusy says it
// would not block. True means the end was reached.
bool PostgresConnection::restArrived(Reading& reading) {
    while (PQconsumeInput(conn_) && !PQisBusy(conn_)) {
        PGresult* raw = PQgetResult(conn_);
        if (!raw) {
            reading.drained = true;
            break;
        }
        reading.buffered.emplace_back(raw);
    }
    return reading.drained;
}

// Hands rows to the callback one at a time; the callback may run further statements on this
// connection. Returning false, or throwing, stops the calls but not the reading. An exception is
// kept and rethrown once the connection is clear, ahead of a server error.
void PostgresConnection::forEachRow(const QString& sql, const std::vector<Value>& params,
                                    const std::function<bool(const RowView&)>& onRow) {
    const Params p(params, sql);
    prepareIfSeen(statement(sql));
    Reading reading;
    if (!deferred_.empty()) {
        sendWithDeferred(sql, p);
        reading.pipelined = true;
    } else {
        beforeCommand();
        if (!send(statement(sql), p)) throw error(nullptr, sql);
    }
    // Has to come after the send and before the first result is read. In a pipeline the writes'
    // results have been read by then, so it applies to this statement.
    PQsetSingleRowMode(conn_);
    readings_.push_back(&reading);
    const auto closeReading = qScopeGuard([this] { readings_.pop_back(); });
    // Buffered results come first, in order of arrival. Once drained, the connection is not asked
    // again, since it may be carrying another command's results.
    const auto next = [&]() -> PGresult* {
        if (!reading.buffered.empty()) {
            PGresult* raw = reading.buffered.front().release();
            reading.buffered.pop_front();
            return raw;
        }
        return reading.drained ? nullptr : PQgetResult(conn_);
    };
    std::vector<FieldInfo> fields;
    std::vector<Oid> types;
    Row row(fields, types);
    bool stopped = false;
    std::optional<DbError> failure;
    std::exception_ptr callbackError;
    // Every result is read to the end, so the connection is ready for the next statement.
    while (PGresult* raw = next()) {
        Result r(raw);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            // Row by row, or (should the server's answer come whole) all of them at once.
            const bool wasStopped = stopped;
            for (int i = 0; i < PQntuples(raw) && !stopped; ++i) {
                if (fields.empty()) {
                    fields = describe(raw, false);
                    for (int f = 0; f < PQnfields(raw); ++f) types.push_back(PQftype(raw, f));
                }
                row.setResult(raw, i);
                try {
                    if (!onRow(row)) stopped = true;
                } catch (...) {
                    callbackError = std::current_exception();
                    stopped = true;
                }
            }
            // Outside a transaction the rest of a long result is not worth
            // waiting for; a result the server has already sent in full (a
            // short one) is simply read, since a cancel costs the server a
            // connection of its own.
            if (stopped && !wasStopped && !reading.drained && !inTransaction() && !restArrived(reading)) {
                // Inside a transaction a cancel would leave the transaction failed. After it the
                // loop still reads on to the end.
                if (PGcancel* cancel = PQgetCancel(conn_)) {
                    char buf[256];
                    PQcancel(cancel, buf, sizeof buf);
                    PQfreeCancel(cancel);
                }
            }
        } else if (status != PGRES_COMMAND_OK && !stopped && !failure) {
            // Once stopped, errors are passed over, as the cancel itself comes back as one.
            failure = error(raw, sql);
        }
    }
    // When beforeCommand drained the reading, it has ended the pipeline as well.
    if (reading.pipelined && !reading.drained) endPipeline();
    if (callbackError) std::rethrow_exception(callbackError);
    if (failure) throw *failure;
}

void PostgresConnection::beginTransaction() {
    // Both marks belong to the savepoints of one transaction, so a new one starts without them.
    savepointsLost_ = false;
    releaseDropped_.clear();
    execute(QStringLiteral("BEGIN"));
}

// Anything but idle counts: a failed transaction still waiting for its rollback, a command under
// way, a lost connection.
bool PostgresConnection::engineInTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

QStringList PostgresConnection::tableNames() {
    QStringList names;
    forEachRow(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                              "AND table_type = 'BASE TABLE' ORDER BY table_name"),
               {}, [&](const RowView& r) {
                   names << r.value(0).toText();
                   return true;
               });
    return names;
}

// Asked by key: the names are lower case here, as the dialect writes them.
bool PostgresConnection::hasTable(const QString& table) {
    bool found = false;
    forEachRow(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?"),
               {table.toLower()}, [&](const RowView&) {
                   found = true;
                   return false;
               });
    return found;
}

QStringList PostgresConnection::viewNames() {
    QStringList names;
    forEachRow(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                              "AND table_type = 'VIEW' ORDER BY table_name"),
               {}, [&](const RowView& r) {
                   names << r.value(0).toText();
                   return true;
               });
    return names;
}

std::vector<LiveColumn> PostgresConnection::columns(const QString& table) {
    const QStringList keys = livePrimaryKey(table);
    std::vector<LiveColumn> cols;
    forEachRow(QStringLiteral("SELECT column_name, udt_name, character_maximum_length, is_nullable, column_default, "
                              "is_identity FROM information_schema.columns WHERE table_schema = current_schema() "
                              "AND table_name = ? ORDER BY ordinal_position"),
               {table.toLower()}, [&](const RowView& r) {
                   LiveColumn c;
                   c.name = r.value(0).toText();
                   c.declaredType = r.value(1).toText();
                   c.size = int(r.value(2).toInt());
                   c.nullable = r.value(3).toText() == QLatin1String("YES");
                   c.defaultSql = r.value(4).toText();
                   // An identity column says so itself; a serial one shows only through its
                   // default, which draws from a sequence.
                   c.autoIncrement = r.value(5).toText() == QLatin1String("YES") ||
                                     c.defaultSql.startsWith(QLatin1String("nextval("));
                   c.primaryKey = keys.contains(c.name, Qt::CaseInsensitive);
                   cols.push_back(c);
                   return true;
               });
    return cols;
}

// Gives the key's columns in key order, not table order: PRIMARY KEY (b, a) gives b, then a.
// to_regclass yields null for an unknown table, so the list is then empty and no error is raised.
QStringList PostgresConnection::livePrimaryKey(const QString& table) {
    QStringList keys;
    forEachRow(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                              "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass(?) AND i.indisprimary "
                              "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
               {dialect().identifier(table)}, [&](const RowView& r) {
                   keys << r.value(0).toText();
                   return true;
               });
    return keys;
}

namespace {

// Databases are created and dropped from a session on some other one; with none named, the usual
// postgres database serves.
ConnectionSettings maintenance(const ConnectionSettings& server) {
    ConnectionSettings s = server;
    s.engine = Engine::PostgreSQL;
    if (s.database.isEmpty()) s.database = QStringLiteral("postgres");
    return s;
}

}  // namespace

// Creates a fresh database, or a copy when a template is named. The inner block closes the
// administrative session before the next one opens.
void CreatePostgresDatabase(const ConnectionSettings& server, const QString& name, const QString& templateName) {
    const Dialect& d = Dialect::of(Engine::PostgreSQL);
    {
        auto admin = PostgresConnection::open(maintenance(server));
        // template0 accepts an encoding and collation of its own; another template must already
        // have those named here.
        QString sql = QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE %2 STRATEGY FILE_COPY")
                          .arg(d.identifier(name.toLower()),
                               templateName.isEmpty() ? QStringLiteral("template0") : d.identifier(templateName.toLower()));
        admin->execute(sql);
    }
    // A copy brings its template's extensions along, so citext is added only to a fresh database,
    // from a session on that database.
    if (templateName.isEmpty()) {
        ConnectionSettings s = server;
        s.engine = Engine::PostgreSQL;
        s.database = name.toLower();
        PostgresConnection::open(s)->execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    }
}

void DropPostgresDatabase(const ConnectionSettings& server, const QString& name) {
    const Dialect& d = Dialect::of(Engine::PostgreSQL);
    auto admin = PostgresConnection::open(maintenance(server));
    // FORCE ends other sessions on the database, which would otherwise make the drop fail; a
    // missing database is no error.
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(d.identifier(name.toLower())));
}

}  // namespace velmarp::db
