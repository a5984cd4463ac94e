#pragma once
// Copying the rows of one company database into another created from the
// catalogue: every catalogue table both hold, over the columns both have.

#include <QSet>
#include <QString>

namespace velmarp::db {
class Connection;
class SchemaCatalogue;
}  // namespace velmarp::db

namespace velmarp {

struct DataCopyOptions {
    QSet<QString> skippedTables;  // lower-case names of tables left empty
};

// Copies inside the caller's transaction on the target; autoincrement
// numbers go on after the highest copied one. Work tables and the schema
// version are never copied.
void CopyCompanyData(db::Connection& source, db::Connection& target, const db::SchemaCatalogue& catalogue,
                     const DataCopyOptions& options = {});

// The number sequences of autoincrement columns made to go on after the
// highest stored number (needed on PostgreSQL after rows were written with
// their numbers; nothing to do on SQLite).
void ResumeAutoNumbers(db::Connection& target, const db::SchemaCatalogue& catalogue, const QString& table);

}  // namespace velmarp
