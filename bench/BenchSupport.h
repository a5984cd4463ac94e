#pragma once
// What the benchmarks share: timing a piece of work, and a database of their
// own on the private PostgreSQL server that scripts/pg-test-server.sh starts.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "db/ConnectionSettings.h"

namespace velmarp {
class DataGrid;
}
namespace velmarp::db {
class Connection;
}

namespace velmarp::bench {

// Runs the measure on a fresh SQLite file ("sqlite") and, when the first
// argument names the folder of a server started by scripts/pg-test-server.sh,
// on a fresh database `name` there ("postgres"). The answer is main()'s.
int RunOnBothEngines(int argc, char** argv, const QString& name,
                     const std::function<void(db::Connection& connection, const QString& engine)>& measure);

// Prints the figure as a "name: value unit" line, with `decimals` decimals.
void Print(const QString& name, double value, const char* unit, int decimals = 3);

// Prints the milliseconds as a "name: value ms" line, and a line "short: ..."
// when they go beyond `lineMs`, the most the figure may take.
void PrintWithin(const QString& name, double ms, double lineMs);
// The lines: a window's first rows (and any page of them), a run's selection.
inline constexpr double kFirstRowsLineMs = 300;
inline constexpr double kSelectionLineMs = 1000;

// The milliseconds the work took.
double MillisOf(const std::function<void()>& work);

// The middle one of the times measured.
double Median(std::vector<double> times);

// The median of `runs` timings of `work` after one that warms the caches
// (that one alone when it takes longer than `onceMs`).
double MedianAfterWarming(const std::function<double()>& work, int runs = 5, double onceMs = 3000);

// Paints the grid's first rows after the events waiting; false when it shows none.
bool FirstRowsPainted(DataGrid& grid);

// The database `name`, made afresh from the server's template when
// constructed and dropped when destroyed. Without the server's "connection"
// file in `serverFolder` there is no database (settings() is empty).
class PostgresBenchDatabase {
public:
    PostgresBenchDatabase(const QString& serverFolder, const QString& name);
    ~PostgresBenchDatabase();
    PostgresBenchDatabase(const PostgresBenchDatabase&) = delete;
    PostgresBenchDatabase& operator=(const PostgresBenchDatabase&) = delete;

    const std::optional<db::ConnectionSettings>& settings() const { return settings_; }

private:
    std::optional<db::ConnectionSettings> settings_;
    db::ConnectionSettings admin_;
};

}  // namespace velmarp::bench
