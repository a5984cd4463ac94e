/*
 * Makes empty databases for a test and removes them afterwards. create() notes each one in
 * created_, and the destructor drops the PostgreSQL ones by name, while SQLite files go with the
 * temporary folder.
 */
#include "SchemaTestDatabase.h"

#include <QUuid>

#include "db/PostgresConnection.h"

namespace velmarp::test {

namespace {
db::ConnectionSettings postgresServer() {
    db::ConnectionSettings s;
    s.engine = db::Engine::PostgreSQL;
    s.host = qEnvironmentVariable("VELMARP_PG_HOST", QStringLiteral("/tmp"));
    // 0 when the variable is not set.
    s.port = qEnvironmentVariableIntValue("VELMARP_PG_PORT");
    s.user = qEnvironmentVariable("VELMARP_PG_USER", QStringLiteral("postgres"));
    s.database = QStringLiteral("postgres");
    return s;
}
}  // namespace

SchemaTestDatabase::SchemaTestDatabase(db::Engine engine) : engine_(engine) {}

SchemaTestDatabase::~SchemaTestDatabase() {
    for (const QString& name : created_) {
        // An empty name marks a SQLite file, which has nothing to drop.
        if (name.isEmpty()) continue;
        // A destructor must not throw, and one failed drop must not keep the others from being
        // tried.
        try {
            db::DropPostgresDatabase(postgresServer(), name);
        } catch (...) {
        }
    }
}

std::unique_ptr<db::Connection> SchemaTestDatabase::create() {
    if (engine_ == db::Engine::SQLite) {
        db::ConnectionSettings s;
        s.path = dir_.filePath(QStringLiteral("db%1.db").arg(created_.size() + 1));
        s.createIfMissing = true;
        // The empty entry also moves the count on, so the files are named db1.db, db2.db and so
        // forth.
        created_ << QString();
        return db::OpenConnection(s);
    }
    // A random part keeps test runs that share the server apart.
    const QString name = QStringLiteral("schema_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    db::CreatePostgresDatabase(postgresServer(), name);
    created_ << name;
    db::ConnectionSettings s = postgresServer();
    s.database = name;
    return db::OpenConnection(s);
}

}  // namespace velmarp::test
