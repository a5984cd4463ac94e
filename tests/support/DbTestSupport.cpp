/*
 * Gives each test a database of its own on SQLite or PostgreSQL and removes the PostgreSQL one
 * afterwards. For PostgreSQL, the server's settings come from a key=value file, a uniquely named
 * database is created from them, and the destructor drops it. SQLite needs only a path, and its
 * file is created on opening.
 */
#include "DbTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <atomic>
#include <stdexcept>

#include "db/PostgresConnection.h"

namespace velmarp::test {

namespace {

// An unreadable file gives an empty map, which the caller detects by the absent host.
QMap<QString, QString> serverFile() {
    QMap<QString, QString> values;
    QString path = qEnvironmentVariable("VELMARP_PG_TEST_DIR", QStringLiteral(VELMARP_PG_TEST_DIR));
    QFile f(path + QStringLiteral("/connection"));
    if (!f.open(QIODevice::ReadOnly)) return values;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        // Splits at the first '=' only, so "a=b=c" gives key "a" and value "b=c"; lines without
        // '=' or with nothing before it are skipped.
        if (eq > 0) values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

}  // namespace

db::ConnectionSettings PostgresTestServer() {
    const QMap<QString, QString> v = serverFile();
    if (!v.contains(QStringLiteral("host"))) {
        ADD_FAILURE() << "PostgreSQL test server not running: start it with "
                         "scripts/pg-test-server.sh start <build>/pgtest (ctest does this itself)";
        // ADD_FAILURE only records the failure, so the throw is what stops the caller from going
        // on without settings.
        throw std::runtime_error("PostgreSQL test server not running");
    }
    db::ConnectionSettings s;
    s.engine = db::Engine::PostgreSQL;
    s.host = v.value(QStringLiteral("host"));
    s.port = v.value(QStringLiteral("port")).toInt();
    s.user = v.value(QStringLiteral("user"));
    s.database = v.value(QStringLiteral("template"));
    return s;
}

db::ConnectionSettings CreatePostgresTestDatabase() {
    static std::atomic<int> counter{0};
    const db::ConnectionSettings server = PostgresTestServer();
    // The process id separates test programs running in parallel, the counter databases within
    // one: process 812 gets t_812_1, then t_812_2.
    const QString name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    db::ConnectionSettings admin = server;
    // PostgreSQL cannot drop the database a session is connected to, so administration goes
    // through another one.
    admin.database = QStringLiteral("postgres");
    // Process ids recur, so an earlier run may have left this name behind.
    db::DropPostgresDatabase(admin, name);
    db::CreatePostgresDatabase(admin, name, server.database);
    db::ConnectionSettings settings = server;
    settings.database = name;
    return settings;
}

void DropPostgresTestDatabase(const db::ConnectionSettings& settings) {
    if (settings.engine != db::Engine::PostgreSQL) return;
    // Runs from a destructor, where an escaping exception would end the whole test program.
    try {
        db::ConnectionSettings admin = settings;
        admin.database = QStringLiteral("postgres");
        db::DropPostgresDatabase(admin, settings.database);
    } catch (const std::exception&) {
        // The server goes away with its folder at the end of the run.
    }
}

TestDatabase::TestDatabase(db::Engine engine) {
    if (engine == db::Engine::SQLite) {
        settings_.engine = engine;
        settings_.path = dir_.filePath(QStringLiteral("test.db"));
        settings_.createIfMissing = true;
    } else {
        settings_ = CreatePostgresTestDatabase();
    }
    connection_ = db::OpenConnection(settings_);
}

TestDatabase::~TestDatabase() {
    // Closed before the drop, since PostgreSQL refuses a plain drop while sessions are open.
    connection_.reset();
    DropPostgresTestDatabase(settings_);
}

std::unique_ptr<db::Connection> TestDatabase::openAnother() const { return db::OpenConnection(settings_); }

std::string EngineTestName(const testing::TestParamInfo<db::Engine>& info) {
    return info.param == db::Engine::SQLite ? "SQLite" : "Postgres";
}

}  // namespace velmarp::test
