#pragma once
// Company databases for the upgrade tests: made from the frozen catalogue of
// version 1 (or the current one) with one row in every table, on either
// engine, and held open by no connection unless a test opens one.

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "db/Connection.h"
#include "db/SchemaModel.h"

namespace velmarp::test {

// The oldest released company catalogue, frozen under fixtures/schema/v1.
const db::SchemaCatalogue& Version1CompanyCatalogue();

class CompanyDatabase {
public:
    explicit CompanyDatabase(db::Engine engine);
    ~CompanyDatabase();
    CompanyDatabase(const CompanyDatabase&) = delete;
    CompanyDatabase& operator=(const CompanyDatabase&) = delete;

    const db::ConnectionSettings& settings() const { return settings_; }
    std::unique_ptr<db::Connection> open() const;

private:
    QTemporaryDir dir_;
    db::ConnectionSettings settings_;
};

// The catalogue's objects, then one row in every table: each column of a
// kind gets the same value, so every relation finds its related row.
void CreateWithRows(db::Connection& connection, const db::SchemaCatalogue& catalogue);
// Whether every table of the catalogue still holds the row CreateWithRows put there.
QStringList MissingFilledRows(db::Connection& connection, const db::SchemaCatalogue& catalogue);

// The whole structure as sorted lines ("table.column type ...", "table index
// ...", "table fk ...", "view ..."), so that two databases compare plainly
// whatever the order their columns were added in.
QStringList SchemaLines(db::Connection& connection);
// "table: hash of its rows" for every table.
QStringList TableChecksums(db::Connection& connection);
// A trigger that refuses the rows of a table whose column holds the value (a
// failure injected into whatever writes them).
void RefuseRows(db::Connection& connection, const QString& table, const QString& column, const QString& value);

// The schema version and the 'UPD' rows.
QStringList VersionRows(db::Connection& connection);

}  // namespace velmarp::test

// Lists of lines print one line each in a failure message.
inline void PrintTo(const QStringList& lines, std::ostream* os) { *os << "\n" << lines.join('\n').toStdString(); }
