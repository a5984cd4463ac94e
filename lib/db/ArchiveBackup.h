#pragma once
// Time-stamped backup copies of a company database. A database file is
// copied with SQLite's VACUUM INTO (a consistent copy while others read); a
// database on a server is dumped with pg_dump in its custom format into the
// folder where that company's files would be kept.

#include <QDateTime>
#include <QString>

#include "core/AppError.h"
#include "db/Connection.h"

namespace velmarp {

// A backup that could not be made; the description says why, in Italian.
class BackupError : public AppError {
public:
    explicit BackupError(const QString& description) : AppError(ErrorNumber, description) {}
    static constexpr long ErrorNumber = 75;
};

// "<path>.<YYMMDD_hhmmss>.bkp".
QString BackupFileName(const QString& databasePath, const QDateTime& when);

// The path a backup of the location takes now: beside a database file, or
// "<serverFolder>/<database name>.<stamp>.bkp" for a server database.
QString BackupTarget(const QString& location, const QString& serverFolder, const QDateTime& when);

// Makes the backup and answers its path. A file of the same name is replaced,
// only once the new copy is complete. Throws BackupError (or the data
// layer's DbError) when no copy was made; nothing partial is left behind.
QString BackupDatabase(const QString& location, const QString& password, const QString& serverFolder);

// The same copy taken through a connection that already holds the database
// (the upgrade holds it exclusively): a file is copied on that connection,
// a server database is dumped, which the held lock does not block.
QString BackupHeldDatabase(db::Connection& held, const QString& location, const QString& password,
                           const QString& serverFolder);

}  // namespace velmarp
