/*
 * Copies an open database into one file, by pg_dump for PostgreSQL and by SQL on the open
 * connection otherwise. Both ways end in the same test that the file exists.
 */
#include "mainwindow/DatabaseSnapshot.h"

#include <QDir>
#include <QFile>

#include "core/AppError.h"
#include "db/Connection.h"
#include "db/PgDump.h"

namespace velmarp {

namespace {

// Error number of a copy that could not be written (a file error).
constexpr long ErrSnapshot = 75;

void dumpPostgres(const db::ConnectionSettings& settings, const QString& file) {
    const db::PgDumpOutcome dump = db::RunPgDump(settings, file);
    if (!dump.done)
        throw AppError(ErrSnapshot, QStringLiteral("Copia dell'archivio non riuscita (pg_dump): ") + dump.reason);
}

}  // namespace

QString SnapshotExtension(db::Engine engine) {
    return engine == db::Engine::SQLite ? QStringLiteral(".db") : QStringLiteral(".dump");
}

QString WriteDatabaseSnapshot(db::Connection& connection, const db::ConnectionSettings& settings,
                              const QString& folder, const QString& baseName) {
    const QString file = QDir(folder).filePath(baseName + SnapshotExtension(connection.engine()));
    // VACUUM INTO fails on an existing file that is not empty. Removing an old copy also keeps it
    // from passing the final existence test as a new one.
    QFile::remove(file);
    if (connection.engine() == db::Engine::PostgreSQL) {
        dumpPostgres(settings, file);
    } else {
        // SQLite cannot run VACUUM inside a transaction, so this is reported before the statement
        // is tried.
        if (connection.inTransaction())
            throw AppError(ErrSnapshot, QStringLiteral("Copia dell'archivio non possibile durante una transazione."));
        connection.execute(QStringLiteral("VACUUM INTO ") + connection.dialect().textLiteral(file));
    }
    if (!QFile::exists(file))
        throw AppError(ErrSnapshot, QStringLiteral("La copia dell'archivio non è stata scritta."));
    return file;
}

}  // namespace velmarp
