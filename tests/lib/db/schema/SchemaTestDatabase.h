#pragma once
// A fresh empty database per test on either engine: a SQLite file in a
// temporary folder, or a new database on the PostgreSQL test server.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "db/Connection.h"

namespace velmarp::test {

class SchemaTestDatabase {
public:
    explicit SchemaTestDatabase(db::Engine engine);
    ~SchemaTestDatabase();
    SchemaTestDatabase(const SchemaTestDatabase&) = delete;
    SchemaTestDatabase& operator=(const SchemaTestDatabase&) = delete;

    // A new empty database; each call makes another one.
    std::unique_ptr<db::Connection> create();

private:
    db::Engine engine_;
    QTemporaryDir dir_;
    QStringList created_;
};

}  // namespace velmarp::test
