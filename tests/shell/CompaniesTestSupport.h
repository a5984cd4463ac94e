#pragma once
// An installation for the company tests: the base database with the
// demonstration companies, on SQLite files in a temporary folder or on the
// PostgreSQL test server, the demonstration company DEMO created and given
// some business data of two fiscal years.

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "core/Clock.h"
#include "db/Connection.h"

namespace velmarp::test {

class Installation {
public:
    explicit Installation(db::Engine engine);
    ~Installation();

    db::Engine engine() const { return engine_; }
    const QString& baseLocation() const { return baseLocation_; }
    // Where company files go (and server backups).
    QString folder() const { return dir_.path(); }
    QString reportsFolder() const;
    db::Connection& base() { return *base_; }
    // The location of an installed company's database.
    QString companyLocation(const QString& code);
    std::unique_ptr<db::Connection> openCompany(const QString& code);
    // The database a new company of that code gets.
    QString newCompanyLocation(const QString& code) const;

private:
    db::Engine engine_;
    QTemporaryDir dir_;
    QString prefix_;
    QString baseLocation_;
    std::unique_ptr<db::Connection> base_;
};

// Rows of a table matching an optional condition.
int64_t CountRows(db::Connection& c, const QString& table, const QString& where = QString());

}  // namespace velmarp::test
