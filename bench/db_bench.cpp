// Inserting and reading 100,000 rows through the data layer against the plain
// C APIs (sqlite3, libpq) doing the same work, in the same run: a streaming
// read against a plain one that keeps nothing, a whole-result snapshot
// against a plain read that keeps its rows.
// Usage: db_bench [<folder of the PostgreSQL server's "connection" file>]
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "BenchSupport.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/PostgresConnection.h"
#include "db/SqliteConnection.h"
#include "db/TypedValue.h"

using namespace velmarp;
using namespace velmarp::db;

namespace {

// main times SQLite first, then PostgreSQL when a folder argument is given. For each engine one
// connection is opened through the layer and its raw C handle is taken out, so both sides work in
// the same session. The plain table is filled by the C API and the bench table by the layer; the
// inserts have to come first, because the reads run over those rows. The read loops add what they
// see into Checksum values, which are compared at the end. A difference prints an extra line and
// leaves the exit code at 0.
constexpr int Rows = 100000;

// Built once, on the first call, and kept until the program ends, so the address handed to
// setCatalogue stays valid for both engines. It describes only the bench table; its column names
// have to match the DDL strings in runSqlite and runPostgres.
const SchemaCatalogue& catalogue() {
    static const SchemaCatalogue c = [] {
        SchemaCatalogue s;
        TableDef t;
        t.name = "bench";
        t.columns = {{"id", adInteger, 0, false, false, {}, {}},
                     {"code", adVarWChar, 20, true, false, {}, {}},
                     {"amount", adCurrency, 0, true, false, {}, {}},
                     {"day", adDate, 0, true, false, {}, {}}};
        t.indexes = {{"pk", {"id"}, true, true}};
        s.tables.push_back(t);
        return s;
    }();
    return c;
}

// The ratio is layer time over plain time, so a value above 1 means the layer is slower: 50 ms
// plain and 75 ms layer print 1.50 x.
void report(const char* engine, const char* what, double plain, double layer) {
    std::printf("%s_%s_plain: %.1f ms\n", engine, what, plain);
    std::printf("%s_%s_layer: %.1f ms\n", engine, what, layer);
    std::printf("%s_%s_ratio: %.2f x\n", engine, what, layer / plain);
}

// The dates repeat after 365 rows: row 364 gets 30 December 2024, a leap year, and row 365 is back
// at 1 January. dayText uses the same formula, so both tables hold the same days.
QDateTime dayOf(int i) { return LocalDateTime(QDate(2024, 1, 1).addDays(i % 365)); }

// What a hand-written caller of the C APIs would do with dates: print and scan them.
QByteArray dayText(int i) {
    const QDate d = QDate(2024, 1, 1).addDays(i % 365);
    char buf[32];
    // The text takes 19 characters, well inside the buffer, and n leaves out the terminator.
    // scanDay reads this same layout back.
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d 00:00:00", d.year(), d.month(), d.day());
    return QByteArray(buf, n);
}

QDateTime scanDay(const char* text) {
    // Fields that sscanf doesn't reach stay 0. A text without a time therefore gives midnight,
    // while one without a date gives an invalid QDateTime, which then shows up as a lower chars
    // sum.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se);
    return QDateTime(QDate(y, mo, d), QTime(h, mi, se), Qt::UTC);
}

// The sums need 64 bits: ids 0 to 99,999 add up to 4,999,950,000. The chars field mixes the code
// lengths (488,890) with one for each valid date (100,000), so a full read should reach 588,890.
struct Checksum {
    long long ids = 0, amounts = 0, chars = 0;
};

// A row as a hand-written caller keeps it.
struct PlainRow {
    long long id;
    QString code;
    long long amount;
    QDateTime day;
};

void add(Checksum& sum, const PlainRow& r) {
    sum.ids += r.id;
    sum.chars += r.code.size() + r.day.isValid();
    sum.amounts += r.amount;
}

void runSqlite() {
    // Declared before the connection, so it is destroyed after it and the folder outlives the open
    // database.
    QTemporaryDir dir;
    ConnectionSettings s;
    s.path = dir.filePath("bench.db");
    s.createIfMissing = true;
    auto layer = OpenConnection(s);
    layer->setCatalogue(&catalogue());
    // One template for both tables, so that column types, collation and STRICT checking weigh
    // equally on the two sides.
    const char* ddl = "CREATE TABLE %1 (id INTEGER PRIMARY KEY, code TEXT COLLATE NOCASE, amount INTEGER, day TEXT) STRICT";
    layer->execute(QString::fromLatin1(ddl).arg("bench"));
    layer->execute(QString::fromLatin1(ddl).arg("plain"));
    // The handle still belongs to the layer's connection and must not be closed here. The cast is
    // unchecked and relies on these settings opening a SQLite connection.
    sqlite3* db = static_cast<SqliteConnection&>(*layer).handle();

    const double plainInsert = bench::MillisOf([&] {
        // A single transaction spans the 100,000 rows, as on the layer side. Without it each
        // insert would commit by itself and the commits would swamp the cost being compared.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO plain (id, code, amount, day) VALUES (?, ?, ?, ?)", -1, &st, nullptr);
        for (int i = 0; i < Rows; ++i) {
            const QByteArray code = QString::number(i).toUtf8();
            const QByteArray day = dayText(i);
            sqlite3_bind_int64(st, 1, i);
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Bindings survive
            // sqlite3_reset, whereas code and day are gone at the end of each pass.
            sqlite3_bind_text(st, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 3, int64_t(i) * 125);
            sqlite3_bind_text(st, 4, day.constData(), int(day.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            // A statement that has been stepped refuses new bindings until it is reset, so the
            // next row depends on this call.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    const double layerInsert = bench::MillisOf([&] {
        Transaction t = layer->transaction();
        for (int i = 0; i < Rows; ++i)
            layer->execute("INSERT INTO bench (id, code, amount, day) VALUES (?, ?, ?, ?)",
                           {i, QString::number(i), Money::fromUnits(int64_t(i) * 125), dayOf(i)});
        t.commit();
    });
    report("sqlite", "insert", plainInsert, layerInsert);

    // a takes the plain read and b the layer's streaming read; c and d do the same for the
    // snapshots.
    Checksum a, b;
    const double plainRead = bench::MillisOf([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, code, amount, day FROM plain ORDER BY id", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            a.ids += sqlite3_column_int64(st, 0);
            // The column pointer is valid only until the next step; fromUtf8 copies the text,
            // which is also the conversion a Qt caller would pay for.
            a.chars += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).size();
            a.amounts += sqlite3_column_int64(st, 2);
            a.chars += scanDay(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))).isValid();
        }
        sqlite3_finalize(st);
    });
    const double layerRead = bench::MillisOf([&] {
        layer->forEachRow("SELECT id, code, amount, day FROM bench ORDER BY id", {}, [&](const RowView& r) {
            b.ids += r.value(0).toInt();
            b.chars += r.value(1).toText().size();
            // The plain side sums the stored integer, so the checksums agree only if units() gives
            // back the number passed to Money::fromUnits.
            b.amounts += MoneyOf(r.value(2)).units();
            b.chars += r.value(3).toDateTime().isValid();
            return true;
        });
    });
    report("sqlite", "read", plainRead, layerRead);
    Checksum c, d;
    const double plainSnapshot = bench::MillisOf([&] {
        // No reserve here: SQLite doesn't tell the row count before stepping through the result,
        // so the vector's growth is part of the measured time.
        std::vector<PlainRow> kept;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, code, amount, day FROM plain ORDER BY id", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            kept.push_back({sqlite3_column_int64(st, 0),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                            sqlite3_column_int64(st, 2),
                            scanDay(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)))});
        sqlite3_finalize(st);
        // Summing the kept rows stays inside the timing because the layer's side also walks its
        // recordset there.
        for (const PlainRow& r : kept) add(c, r);
    });
    const double layerSnapshot = bench::MillisOf([&] {
        Recordset rs = layer->query("SELECT id, code, amount, day FROM bench ORDER BY id");
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            d.ids += rs.integer("id");
            d.chars += rs.text("code").size() + rs.dateTime("day").isValid();
            d.amounts += rs.money("amount").units();
        }
    });
    report("sqlite", "snapshot", plainSnapshot, layerSnapshot);
    if (a.ids != b.ids || a.amounts != b.amounts || a.chars != b.chars || c.ids != a.ids || c.amounts != a.amounts ||
        c.chars != a.chars || d.ids != a.ids || d.amounts != a.amounts || d.chars != a.chars)
        std::printf("sqlite_checksum_mismatch: 1 flag\n");
}

void runPostgres(const QString& serverFolder) {
    const bench::PostgresBenchDatabase database(serverFolder, "velmarp_bench");
    // Without settings there is no server to measure; the printed line tells a skipped run from a
    // missing one.
    if (!database.settings()) {
        std::printf("postgres_skipped: 1 flag\n");
        return;
    }
    auto layer = OpenConnection(*database.settings());
    layer->setCatalogue(&catalogue());
    // citext plays the part of NOCASE in the SQLite table, and the type must exist in this
    // database. A timestamp without time zone comes back in the ISO date style as text that
    // scanDay can read.
    const char* ddl = "CREATE TABLE %1 (id integer PRIMARY KEY, code citext, amount bigint, day timestamp)";
    layer->execute(QString::fromLatin1(ddl).arg("bench"));
    layer->execute(QString::fromLatin1(ddl).arg("plain"));
    PGconn* pg = static_cast<PostgresConnection&>(*layer).handle();
    auto exec = [&](const char* sql) { PQclear(PQexec(pg, sql)); };

    // Prepared once, as the layer prepares a statement it meets again.
    const double plainInsert = bench::MillisOf([&] {
        exec("BEGIN");
        // The null type list lets the server infer the four parameter types from the columns, so
        // the values can be sent as text.
        PQclear(PQprepare(pg, "plain_insert", "INSERT INTO plain (id, code, amount, day) VALUES ($1, $2, $3, $4)", 4,
                          nullptr));
        for (int i = 0; i < Rows; ++i) {
            // These arrays need names of their own: values holds bare pointers into them, which
            // must last until PQexecPrepared returns.
            const QByteArray id = QByteArray::number(i), code = QString::number(i).toUtf8(),
                             amount = QByteArray::number(qlonglong(i) * 125),
                             day = dayText(i);
            const char* values[] = {id.constData(), code.constData(), amount.constData(), day.constData()};
            // Null lengths and formats mean that the parameters are zero-terminated text, which
            // QByteArray provides. Each call waits for the server's answer, so every row costs a
            // round trip.
            PQclear(PQexecPrepared(pg, "plain_insert", 4, values, nullptr, nullptr, 0));
        }
        exec("COMMIT");
    });
    const double layerInsert = bench::MillisOf([&] {
        Transaction t = layer->transaction();
        for (int i = 0; i < Rows; ++i)
            layer->execute("INSERT INTO bench (id, code, amount, day) VALUES (?, ?, ?, ?)",
                           {i, QString::number(i), Money::fromUnits(int64_t(i) * 125), dayOf(i)});
        t.commit();
    });
    report("postgres", "insert", plainInsert, layerInsert);

    Checksum a, b;
    const double plainRead = bench::MillisOf([&] {
        std::vector<PlainRow> kept;
        // PQexec collects the whole result in client memory before returning, so this is compared
        // with a layer snapshot and not with a streaming read.
        PGresult* r = PQexec(pg, "SELECT id, code, amount, day FROM plain ORDER BY id");
        kept.reserve(size_t(PQntuples(r)));
        for (int i = 0; i < PQntuples(r); ++i)
            kept.push_back({std::atoll(PQgetvalue(r, i, 0)), QString::fromUtf8(PQgetvalue(r, i, 1)),
                            std::atoll(PQgetvalue(r, i, 2)), scanDay(PQgetvalue(r, i, 3))});
        // The result can go before the summing, since atoll and fromUtf8 have already turned its
        // text into values of their own.
        PQclear(r);
        for (const PlainRow& row : kept) add(a, row);
    });
    const double layerRead = bench::MillisOf([&] {
        Recordset rs = layer->query("SELECT id, code, amount, day FROM bench ORDER BY id");
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            b.ids += rs.integer("id");
            b.chars += rs.text("code").size() + rs.dateTime("day").isValid();
            b.amounts += rs.money("amount").units();
        }
    });
    report("postgres", "snapshot", plainRead, layerRead);
    if (a.ids != b.ids || a.amounts != b.amounts || a.chars != b.chars) std::printf("postgres_checksum_mismatch: 1 flag\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    runSqlite();
    // Runs only with an argument, so the SQLite figures can be had without a server.
    if (argc > 1) runPostgres(QString::fromLocal8Bit(argv[1]));
    return 0;
}
