/*
 * Runs a measure on SQLite and then on PostgreSQL, and supplies the timing and printing it needs.
 * Both databases are throwaway: one is a file in a temporary folder, the other belongs to an
 * object that drops it at the end of its scope. Figures go to standard output, failures to
 * standard error.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "db/Connection.h"
#include "db/PostgresConnection.h"
#include "grid/DataGrid.h"

namespace velmarp::bench {

int RunOnBothEngines(int argc, char** argv, const QString& name,
                     const std::function<void(db::Connection& connection, const QString& engine)>& measure) {
    try {
        // The folder and the database file in it are deleted when this object goes, so it has to
        // stay in scope during the measure.
        QTemporaryDir dir;
        db::ConnectionSettings lite;
        lite.engine = db::Engine::SQLite;
        lite.path = dir.filePath(name + QStringLiteral(".db"));
        lite.createIfMissing = true;
        measure(*db::OpenConnection(lite), QStringLiteral("sqlite"));

        // Leaving the argument out counts as success; naming a folder that gives no settings,
        // further down, answers 1.
        if (argc < 2) {
            std::printf("# PostgreSQL skipped: give the folder of a server started by scripts/pg-test-server.sh\n");
            return 0;
        }
        const PostgresBenchDatabase database(QString::fromLocal8Bit(argv[1]), name);
        if (!database.settings()) {
            std::fprintf(stderr, "no PostgreSQL server settings in %s\n", argv[1]);
            return 1;
        }
        measure(*db::OpenConnection(*database.settings()), QStringLiteral("postgres"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    // The list must not be empty. For an even count this is the upper of the two middle values:
    // 10, 20, 30 and 40 give 30.
    return times[times.size() / 2];
}

double MedianAfterWarming(const std::function<double()>& work, int runs, double onceMs) {
    const double warm = work();
    // Slow work is not repeated: with the defaults, a first run of 4000 ms is the answer, while
    // one of 200 ms is discarded and five more are timed. `runs` must be at least 1, since Median
    // needs a value.
    if (warm > onceMs) return warm;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(work());
    return Median(times);
}

bool FirstRowsPainted(DataGrid& grid) {
    QApplication::processEvents();
    // repaint() paints at once, where update() would only queue the painting, so a timing around
    // this call includes it.
    grid.viewport()->repaint();
    return grid.displayRowCount() > 0;
}

void Print(const QString& name, double value, const char* unit, int decimals) {
    std::printf("%s: %.*f %s\n", name.toUtf8().constData(), decimals, value, unit);
    // Flushed so that a figure shows at once even through a pipe, and is not lost if a later
    // measure crashes.
    std::fflush(stdout);
}

void PrintWithin(const QString& name, double ms, double lineMs) {
    Print(name, ms, "ms", 1);
    // Going beyond the line only adds a message and changes no exit code. Exactly 300 ms against a
    // line of 300 is still within it.
    if (ms > lineMs)
        std::printf("short: %s: %.1f ms, beyond its line of %.0f ms\n", name.toUtf8().constData(), ms, lineMs);
    std::fflush(stdout);
}

double MillisOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    // Nanoseconds keep the fraction: 1,500,000 of them give 1.5 ms, where elapsed() counts whole
    // milliseconds.
    return double(timer.nsecsElapsed()) / 1e6;
}

PostgresBenchDatabase::PostgresBenchDatabase(const QString& serverFolder, const QString& name) {
    QFile file(QDir(serverFolder).filePath(QStringLiteral("connection")));
    if (!file.open(QIODevice::ReadOnly)) return;
    db::ConnectionSettings s;
    s.engine = db::Engine::PostgreSQL;
    QString templ;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString l = QString::fromUtf8(line);
        // Takes everything after the first equals sign, so a value may contain further ones.
        const QString value = l.section(QLatin1Char('='), 1);
        if (l.startsWith(QLatin1String("host="))) s.host = value;
        else if (l.startsWith(QLatin1String("port="))) s.port = value.toInt();
        else if (l.startsWith(QLatin1String("user="))) s.user = value;
        else if (l.startsWith(QLatin1String("template="))) templ = value;
    }
    admin_ = s;
    // PostgreSQL cannot drop the database a connection is using, so dropping and creating go
    // through the server's `postgres` database.
    admin_.database = QStringLiteral("postgres");
    // Dropped first, because a database left by an interrupted run would make the creation fail.
    db::DropPostgresDatabase(admin_, name);
    db::CreatePostgresDatabase(admin_, name, templ);
    s.database = name;
    settings_ = s;
}

PostgresBenchDatabase::~PostgresBenchDatabase() {
    if (!settings_) return;
    // An exception leaving a destructor would end the program, so a failed drop stops here.
    try {
        db::DropPostgresDatabase(admin_, settings_->database);
    } catch (...) {
        // A database left behind is made afresh by the next run.
    }
}

}  // namespace velmarp::bench
