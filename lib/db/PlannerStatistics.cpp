#include "db/PlannerStatistics.h"

#include <sqlite3.h>

#include <QHash>
#include <cstdlib>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SqliteConnection.h"

namespace velmarp::db {

namespace {

// A change of this many rows or fewer leaves the plans as they were.
constexpr long long kRowsOfNoAccount = 100;
// The tables counted by one statement (SQLite allows 500 terms in a compound SELECT).
constexpr int kTablesPerCount = 400;

QString quoted(QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

bool readingUnderWay(sqlite3* db) {
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s)) return true;
    return false;
}

// The rows each table held at its analysis, by case-folded name (the first
// figure of each of its statistics rows).
QHash<QString, long long> rowsAtAnalysis(Connection& c) {
    QHash<QString, long long> rows;
    bool present = false;
    c.forEachRow(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'"), {},
                 [&](const RowView&) {
                     present = true;
                     return false;
                 });
    if (!present) return rows;
    c.forEachRow(QStringLiteral("SELECT tbl, MAX(CAST(stat AS INTEGER)) FROM main.sqlite_stat1 GROUP BY tbl"), {},
                 [&](const RowView& r) {
                     rows.insert(r.value(0).toText().toCaseFolded(), r.value(1).toInt());
                     return true;
                 });
    return rows;
}

std::vector<std::pair<QString, long long>> rowsNow(Connection& c) {
    QStringList tables;
    c.forEachRow(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' "
                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"),
                 {}, [&](const RowView& r) {
                     tables << r.value(0).toText();
                     return true;
                 });
    std::vector<std::pair<QString, long long>> counts;
    for (qsizetype from = 0; from < tables.size(); from += kTablesPerCount) {
        QStringList terms;
        for (const QString& t : tables.mid(from, kTablesPerCount))
            terms << QStringLiteral("SELECT %1, COUNT(*) FROM main.%2").arg(c.dialect().textLiteral(t), quoted(t));
        c.forEachRow(terms.join(QStringLiteral(" UNION ALL ")), {}, [&](const RowView& r) {
            counts.emplace_back(r.value(0).toText(), r.value(1).toInt());
            return true;
        });
    }
    return counts;
}

// The statistics of an index whose rows all hold one key (a reference no row
// fills yet, a flag never set) tell the planner that a search for any key
// reads the whole table, though a search for another key finds few rows or
// none: they go, and the planner keeps its defaults for that index, which
// take a search by key for a selective one. A table left without statistics
// keeps its size on a row of its own.
void dropStatisticsOfOneKey(Connection& c) {
    std::vector<std::pair<QString, QString>> dropped;  // table, index
    std::vector<std::pair<QString, long long>> sizes;
    c.forEachRow(QStringLiteral("SELECT tbl, idx, stat FROM main.sqlite_stat1 WHERE idx IS NOT NULL"), {},
                 [&](const RowView& r) {
                     // The rows, then the rows per key of each leading part of the index.
                     std::vector<long long> figures;
                     for (const QString& token : r.value(2).toText().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                         bool number = false;
                         const long long figure = token.toLongLong(&number);
                         if (number) figures.push_back(figure);
                     }
                     if (figures.size() >= 2 && figures.front() > 1 && figures.back() >= figures.front()) {
                         dropped.emplace_back(r.value(0).toText(), r.value(1).toText());
                         sizes.emplace_back(r.value(0).toText(), figures.front());
                     }
                     return true;
                 });
    if (dropped.empty()) return;
    for (const auto& [table, index] : dropped)
        c.execute(QStringLiteral("DELETE FROM main.sqlite_stat1 WHERE tbl = ? AND idx = ?"), {Value(table), Value(index)});
    for (const auto& [table, rows] : sizes)
        c.execute(QStringLiteral("INSERT INTO main.sqlite_stat1 (tbl, idx, stat) SELECT ?, NULL, ? "
                                 "WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_stat1 WHERE tbl = ?)"),
                  {Value(table), Value(QString::number(rows)), Value(table)});
    // The planner reads the statistics again (ANALYZE of a schema table gathers none).
    c.execute(QStringLiteral("ANALYZE main.sqlite_master"));
}

}  // namespace

bool StatisticsOutdated(long long rowsNow, std::optional<long long> rowsAnalysed) {
    if (!rowsAnalysed) return rowsNow > 0;
    const long long then = *rowsAnalysed;
    if (std::llabs(rowsNow - then) <= kRowsOfNoAccount) return false;
    return rowsNow > 2 * then || 2 * rowsNow < then;
}

QStringList KeepPlannerStatistics(Connection& connection) {
    QStringList analysed;
    auto* sqlite = dynamic_cast<SqliteConnection*>(&connection);
    if (!sqlite || sqlite3_get_autocommit(sqlite->handle()) == 0 || readingUnderWay(sqlite->handle())) return analysed;
    // A lock held by another workstation leaves the analysis to a later check.
    sqlite3_busy_timeout(sqlite->handle(), 0);
    try {
        const QHash<QString, long long> then = rowsAtAnalysis(connection);
        for (const auto& [table, rows] : rowsNow(connection)) {
            const auto found = then.constFind(table.toCaseFolded());
            if (StatisticsOutdated(rows, found == then.cend() ? std::nullopt : std::optional(*found))) analysed << table;
        }
        if (!analysed.isEmpty()) {
            // One write for them all (the analysis is ours, outside any transaction of the caller's).
            connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
            for (const QString& table : analysed) connection.execute(QStringLiteral("ANALYZE main.") + quoted(table));
            dropStatisticsOfOneKey(connection);
            connection.execute(QStringLiteral("COMMIT"));
        }
    } catch (const DbError&) {
        // Statistics only guide the planner: the tables are analysed at the next check.
        if (sqlite3_get_autocommit(sqlite->handle()) == 0) sqlite3_exec(sqlite->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        analysed.clear();
    }
    sqlite3_busy_timeout(sqlite->handle(), sqlite->busyTimeoutMs());
    return analysed;
}

}  // namespace velmarp::db
