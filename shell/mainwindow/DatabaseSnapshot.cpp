#include "mainwindow/DatabaseSnapshot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "core/AppError.h"
#include "db/Connection.h"

namespace velmarp {

namespace {

// Error number of a copy that could not be written (a file error).
constexpr long ErrSnapshot = 75;
constexpr int kDumpTimeoutMs = 30 * 60 * 1000;

void dumpPostgres(const db::ConnectionSettings& settings, const QString& file) {
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                     QStringLiteral("--file=") + file};
    if (!settings.host.isEmpty()) args << QStringLiteral("--host=") + settings.host;
    args << QStringLiteral("--port=") + QString::number(settings.port);
    if (!settings.user.isEmpty()) args << QStringLiteral("--username=") + settings.user;
    args << QStringLiteral("--dbname=") + settings.database;
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!settings.password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), settings.password);
    dump.setProcessEnvironment(env);
    dump.start(QStringLiteral("pg_dump"), args);
    if (!dump.waitForStarted())
        throw AppError(ErrSnapshot, QStringLiteral("Impossibile avviare pg_dump per la copia dell'archivio."));
    if (!dump.waitForFinished(kDumpTimeoutMs) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        const QString reason = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        QFile::remove(file);
        throw AppError(ErrSnapshot, QStringLiteral("Copia dell'archivio non riuscita (pg_dump): ") + reason);
    }
}

}  // namespace

QString SnapshotExtension(db::Engine engine) {
    return engine == db::Engine::SQLite ? QStringLiteral(".db") : QStringLiteral(".dump");
}

QString WriteDatabaseSnapshot(db::Connection& connection, const db::ConnectionSettings& settings,
                              const QString& folder, const QString& baseName) {
    const QString file = QDir(folder).filePath(baseName + SnapshotExtension(connection.engine()));
    QFile::remove(file);
    if (connection.engine() == db::Engine::PostgreSQL) {
        dumpPostgres(settings, file);
    } else {
        if (connection.inTransaction())
            throw AppError(ErrSnapshot, QStringLiteral("Copia dell'archivio non possibile durante una transazione."));
        connection.execute(QStringLiteral("VACUUM INTO ") + connection.dialect().textLiteral(file));
    }
    if (!QFile::exists(file))
        throw AppError(ErrSnapshot, QStringLiteral("La copia dell'archivio non è stata scritta."));
    return file;
}

}  // namespace velmarp
