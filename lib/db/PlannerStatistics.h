#pragma once
// The statistics SQLite's query planner reads (sqlite_stat1, written by
// ANALYZE), kept in step with the data. Without them the planner takes every
// table for a large one and every index for a selective one; with statistics
// taken when a table was small (a new company), it takes the table for small
// long after it has filled. So a table is analysed again when its rows have
// more than doubled, or fallen under half, since its last analysis (a change
// of a few rows aside), and a table with rows and no statistics is analysed;
// an empty table keeps none, and the planner's defaults stand for it until it
// fills. Nor does an index whose rows all hold one key (a reference no row
// fills yet): its statistics would make every search by key look like a
// reading of the whole table. The check counts every table's rows in one statement and analyses
// only the tables that moved: it runs when a company is opened, created or
// upgraded, and after a commit once many rows have changed since the last one
// (a billing run, a documents run, an import).
//
// PostgreSQL keeps its own statistics in step (autovacuum's analysis after a
// share of a table has changed): nothing is done there.

#include <QStringList>
#include <optional>

namespace velmarp::db {

class Connection;

// Rows changed on a connection, since its last check, that call for a new one.
inline constexpr long long kChangesBeforeStatisticsCheck = 10000;

// True when a table of `rowsNow` rows wants analysing, given the rows it held
// at its last analysis (none: never analysed, or empty then).
bool StatisticsOutdated(long long rowsNow, std::optional<long long> rowsAnalysed);

// Analyses the tables of the SQLite database whose statistics are outdated and
// answers their names. Never inside a transaction or while a reading is under
// way, never waits for a lock another connection holds, never throws: what it
// cannot do now is left to the next check.
QStringList KeepPlannerStatistics(Connection& connection);

}  // namespace velmarp::db
