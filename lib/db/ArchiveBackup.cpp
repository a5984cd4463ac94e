/*
 * Makes a time-stamped copy of a company database, a SQLite file or one on a server, in a single
 * sequence that both entry points share. makeBackup works out the target, has the engine's own
 * copy written under a temporary name beside it, and renames that over the target as its last
 * step. The entry points differ in the connection that runs VACUUM INTO: a fresh one, or the one
 * the caller already holds.
 */
#include "db/ArchiveBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Clock.h"
#include "db/Connection.h"
#include "files/FileSystem.h"
#include "files/PathNames.h"
#include "db/DatabaseLocation.h"
#include "db/PgDump.h"

namespace velmarp {

namespace {

// The copy is written under a temporary name and renamed over the target
// only when complete, so an earlier backup of the same name survives a
// failed copy and no half-written backup is ever left under the final name.
QString partialName(const QString& target) { return target + QStringLiteral(".part"); }

void putInPlace(const QString& partial, const QString& target) {
    if (!ReplaceFileAtomically(partial, target)) {
        QFile::remove(partial);
        throw BackupError(QStringLiteral("Impossibile sostituire la copia di sicurezza esistente %1.").arg(target));
    }
}

void dumpServerDatabase(const db::ConnectionSettings& s, const QString& target) {
    MakePath(FolderOf(target));
    const db::PgDumpOutcome dump = db::RunPgDump(s, target);
    if (dump.done) return;
    const QString reason = dump.reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + dump.reason;
    throw BackupError(QStringLiteral("Copia di sicurezza del database %1 non riuscita%2").arg(s.database, reason));
}

}  // namespace

// The stamp goes down to the second, so two backups of one database within the same second share a
// name and the later replaces the earlier.
QString BackupFileName(const QString& databasePath, const QDateTime& when) {
    return databasePath + QLatin1Char('.') + when.toString(QStringLiteral("yyMMdd_HHmmss")) + QStringLiteral(".bkp");
}

QString BackupTarget(const QString& location, const QString& serverFolder, const QDateTime& when) {
    if (!IsServerLocation(location)) return BackupFileName(QDir::fromNativeSeparators(location.trimmed()), when);
    return BackupFileName(QDir(serverFolder).filePath(LocationSettings(location).database), when);
}

namespace {

template <typename Copy>
QString makeBackup(const QString& location, const QString& password, const QString& serverFolder, Copy copyFile) {
    const QString target = BackupTarget(location, serverFolder, Now());
    const QString partial = partialName(target);
    // VACUUM INTO refuses a target that already has content, so a leftover from an interrupted run
    // has to go first.
    QFile::remove(partial);
    const db::ConnectionSettings settings = LocationSettings(location, password);
    try {
        if (settings.engine == db::Engine::SQLite)
            copyFile(settings, partial);
        else
            dumpServerDatabase(settings, partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // Stands outside the try because putInPlace removes the partial file itself when the rename
    // fails.
    putInPlace(partial, target);
    return target;
}

}  // namespace

QString BackupDatabase(const QString& location, const QString& password, const QString& serverFolder) {
    return makeBackup(location, password, serverFolder, [](const db::ConnectionSettings& settings, const QString& to) {
        db::OpenConnection(settings)->execute(QStringLiteral("VACUUM INTO ?"), {Value(to)});
    });
}

QString BackupHeldDatabase(db::Connection& held, const QString& location, const QString& password,
                           const QString& serverFolder) {
    // The settings go unused because `held` is already open. SQLite refuses VACUUM inside a
    // transaction, so `held` must have none open here.
    return makeBackup(location, password, serverFolder, [&](const db::ConnectionSettings&, const QString& to) {
        held.execute(QStringLiteral("VACUUM INTO ?"), {Value(to)});
    });
}

}  // namespace velmarp
