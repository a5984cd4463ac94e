/*
 * Runs pg_dump as a child process and turns its end into an outcome. Settings become environment
 * variables and arguments, the process is awaited up to a limit, and any end but a normal exit
 * with code 0 deletes the output file.
 */
#include "db/PgDump.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace velmarp::db {

namespace {

constexpr int kDumpTimeoutMs = 30 * 60 * 1000;

QProcessEnvironment dumpEnvironment(const ConnectionSettings& s) {
    // Starts from the program's own environment, so pg_dump keeps PATH and the like; an empty
    // setting leaves an inherited PG variable in force.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!s.password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), s.password);
    if (!s.sslMode.isEmpty()) env.insert(QStringLiteral("PGSSLMODE"), s.sslMode);
    if (!s.sslRootCert.isEmpty()) env.insert(QStringLiteral("PGSSLROOTCERT"), s.sslRootCert);
    return env;
}

QStringList dumpArguments(const ConnectionSettings& s, const QString& file) {
    // With --no-password pg_dump fails where it would otherwise wait at a prompt nobody can
    // answer.
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file"), file,
                     QStringLiteral("--port"), QString::number(s.port)};
    if (!s.host.isEmpty()) args << QStringLiteral("--host") << s.host;
    if (!s.user.isEmpty()) args << QStringLiteral("--username") << s.user;
    args << QStringLiteral("--dbname") << s.database;
    return args;
}

}  // namespace

PgDumpOutcome RunPgDump(const ConnectionSettings& settings, const QString& file) {
    QProcess dump;
    dump.setProcessEnvironment(dumpEnvironment(settings));
    dump.start(QStringLiteral("pg_dump"), dumpArguments(settings, file));
    if (!dump.waitForStarted()) return {false, QStringLiteral("impossibile avviare pg_dump")};
    const bool finished = dump.waitForFinished(kDumpTimeoutMs);
    if (!finished) dump.kill();
    // The exit code means something only after a normal exit, so the status is tested before it.
    if (finished && dump.exitStatus() == QProcess::NormalExit && dump.exitCode() == 0) return {true, QString()};
    QFile::remove(file);
    return {false, QString::fromLocal8Bit(dump.readAllStandardError()).trimmed()};
}

}  // namespace velmarp::db
