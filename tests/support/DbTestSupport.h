#pragma once
// Databases for data tests: a fresh SQLite file in a temporary folder, or a
// fresh database on the private PostgreSQL server that the test command
// starts (scripts/pg-test-server.sh), copied from its template.

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "db/Connection.h"

namespace velmarp::test {

// The private server's settings. A missing server fails the running test
// loudly (and throws), it is never skipped.
db::ConnectionSettings PostgresTestServer();

// A fresh database on that server, copied from its template, and its removal
// (a no-op for other engines; failures are left to the server's end).
db::ConnectionSettings CreatePostgresTestDatabase();
void DropPostgresTestDatabase(const db::ConnectionSettings& settings);

class TestDatabase {
public:
    explicit TestDatabase(db::Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    db::Connection& connection() { return *connection_; }
    const db::ConnectionSettings& settings() const { return settings_; }
    // A second, independent connection to the same database.
    std::unique_ptr<db::Connection> openAnother() const;

private:
    QTemporaryDir dir_;
    db::ConnectionSettings settings_;
    std::unique_ptr<db::Connection> connection_;
};

// Names the engine instantiations "SQLite" and "Postgres", so the PostgreSQL
// cases carry "Postgres" in their names.
std::string EngineTestName(const testing::TestParamInfo<db::Engine>& info);

}  // namespace velmarp::test

// Runs a parameterised suite on both engines.
#define VELMARP_ON_BOTH_ENGINES(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(SQLite, Suite, ::testing::Values(::velmarp::db::Engine::SQLite),       \
                             ::velmarp::test::EngineTestName);                                     \
    INSTANTIATE_TEST_SUITE_P(Postgres, Suite, ::testing::Values(::velmarp::db::Engine::PostgreSQL), \
                             ::velmarp::test::EngineTestName)
