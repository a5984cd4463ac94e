/*
 * Turns the text of a location into connection settings, and checks, creates, drops and renames
 * whole databases from such settings. LocationSettings is the parser that the server and TLS
 * comparisons rely on, and those comparisons decide whether a held password may go to another
 * location. For SQLite the operations work on the file and the journal files beside it. For a
 * server they go through the "postgres" database with the same host, user and TLS settings,
 * because PostgreSQL does not let a session drop or rename the database it is connected to.
 */
#include "db/DatabaseLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <filesystem>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/PostgresConnection.h"

namespace velmarp {

namespace {

const QString kScheme = QStringLiteral("postgresql://");

db::ConnectionSettings maintenanceSettings(const db::ConnectionSettings& server) {
    db::ConnectionSettings s = server;
    s.database = QStringLiteral("postgres");
    return s;
}

// From the weakest; a mode that is none of them ranks below them all.
int sslStrength(const QString& mode) {
    static const QStringList order{QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                                   QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    const QString written = mode.trimmed().toLower();
    // The rank is the position in the list: "disable" is 0, an empty mode counts as "prefer" and
    // gives 2, "verify-full" is 5, and an unknown word gives -1.
    return int(order.indexOf(written.isEmpty() ? QStringLiteral("prefer") : written));
}

}  // namespace

bool IsServerLocation(const QString& location) { return location.trimmed().startsWith(kScheme, Qt::CaseInsensitive); }

bool IsAccessArchive(const QString& location) {
    return !IsServerLocation(location) && location.trimmed().endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive);
}

db::ConnectionSettings LocationSettings(const QString& location, const QString& password) {
    db::ConnectionSettings s;
    if (!IsServerLocation(location)) {
        s.engine = db::Engine::SQLite;
        s.path = QDir::fromNativeSeparators(location.trimmed());
        return s;
    }
    const QUrl url(location.trimmed());
    s.engine = db::Engine::PostgreSQL;
    s.host = url.host();
    s.port = url.port(5432);
    s.user = url.userName();
    // The path begins with a slash, which mid(1) drops: "/Velmar" becomes "velmar". Lower case
    // matches the names that DatabaseExists looks up and RenameDatabase writes.
    s.database = url.path().mid(1).toLower();
    // A socket folder (or a host a URL cannot carry) goes in the query, as libpq writes it.
    const QUrlQuery query(url);
    // A host in the query wins over the one before the path. It is fully decoded because a socket
    // folder may be written with its slashes as %2F.
    if (query.hasQueryItem(QStringLiteral("host"))) s.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("port"))) s.port = query.queryItemValue(QStringLiteral("port")).toInt();
    s.sslMode = query.queryItemValue(QStringLiteral("sslmode"), QUrl::FullyDecoded);
    s.sslRootCert = query.queryItemValue(QStringLiteral("sslrootcert"), QUrl::FullyDecoded);
    s.password = password;
    return s;
}

bool SameServer(const QString& a, const QString& b) {
    // ServerOf gives ":5432" for any file path (empty host, default port), so without the first
    // two tests two files would pass for one server.
    return IsServerLocation(a) && IsServerLocation(b) && ServerOf(a) == ServerOf(b);
}

QString ServerOf(const QString& location) {
    const db::ConnectionSettings s = LocationSettings(location);
    return s.host.toLower() + QLatin1Char(':') + QString::number(s.port);
}

bool TlsNoWeaker(const QString& location, const QString& heldFor) {
    const db::ConnectionSettings to = LocationSettings(location), held = LocationSettings(heldFor);
    const int strength = sslStrength(to.sslMode), heldStrength = sslStrength(held.sslMode);
    // Held at "verify-full" (5), a location with "require" (3) is refused. Held at "require",
    // "verify-ca" (4) passes and the certificates are not compared, as the held setting verified
    // none.
    if (strength < heldStrength) return false;
    // A server verified against another root certificate is another server.
    return heldStrength < sslStrength(QStringLiteral("verify-ca")) || to.sslRootCert == held.sslRootCert;
}

bool HeldPasswordServes(const QString& location, const QString& heldFor) {
    return SameServer(location, heldFor) && TlsNoWeaker(location, heldFor);
}

QString CompanyLocation(const QString& baseLocation, const QString& companyCode, const QString& folder) {
    if (IsServerLocation(baseLocation)) {
        QUrl url(baseLocation.trimmed());
        // Only the path changes, so user, port, socket folder and TLS settings carry over to the
        // company: base "/Velmar" with code "R01" gives "/velmar_r01".
        url.setPath(QLatin1Char('/') + url.path().mid(1).toLower() + QLatin1Char('_') + companyCode.toLower());
        return url.toString();
    }
    return QDir(folder).filePath(companyCode + QStringLiteral(".db"));
}

bool DatabaseExists(const db::ConnectionSettings& settings) {
    if (settings.engine == db::Engine::SQLite) return QFileInfo(settings.path).isFile();
    // Asked through "postgres", since connecting to a missing database would itself fail. A server
    // that cannot be reached therefore throws instead of answering false.
    auto admin = db::OpenConnection(maintenanceSettings(settings));
    return !admin->query(QStringLiteral("SELECT datname FROM pg_database WHERE datname = ?"),
                         {Value(settings.database.toLower())})
                .isEmpty();
}

void CreateEmptyDatabase(const db::ConnectionSettings& settings) {
    if (settings.engine == db::Engine::SQLite) {
        QDir().mkpath(QFileInfo(settings.path).absolutePath());
        db::ConnectionSettings s = settings;
        s.createIfMissing = true;
        // Opening with createIfMissing makes the file; the connection is a temporary and closes at
        // the end of this statement.
        db::OpenConnection(s);
        return;
    }
    db::CreatePostgresDatabase(maintenanceSettings(settings), settings.database);
}

void DropDatabase(const db::ConnectionSettings& settings) {
    if (settings.engine == db::Engine::PostgreSQL) {
        db::DropPostgresDatabase(maintenanceSettings(settings), settings.database);
        return;
    }
    // The empty suffix comes first, so if the database file cannot be removed the function throws
    // before touching its journal files. Files that do not exist are skipped, so dropping an
    // absent SQLite database succeeds.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString path = settings.path + suffix;
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw db::DbError(db::ErrPathNotValid, QStringLiteral("Impossibile eliminare il file %1.").arg(path));
    }
}

void RenameDatabase(const db::ConnectionSettings& from, const db::ConnectionSettings& to) {
    if (from.engine == db::Engine::PostgreSQL) {
        // PostgreSQL refuses to rename onto a name in use, so the target goes first. The rename
        // itself runs on the server of `from`, which `to` must share.
        DropDatabase(to);
        const db::Dialect& d = db::Dialect::of(db::Engine::PostgreSQL);
        db::OpenConnection(maintenanceSettings(from))
            ->execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                          .arg(d.identifier(from.database.toLower()), d.identifier(to.database.toLower())));
        return;
    }
    // SQLite pairs these files with a database by name, so ones left from the old target would be
    // taken as belonging to the file that replaces it. The source's own are not moved, so its
    // content must already be complete in the main file.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(to.path + suffix);
    std::error_code error;
    // Unlike QFile::rename, which refuses an existing target, this replaces it.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from.path).toStdString()),
                            std::filesystem::path(QFile::encodeName(to.path).toStdString()),
                            error);
    if (error)
        throw db::DbError(db::ErrPathNotValid, QStringLiteral("Impossibile rinominare il file %1 in %2: %3")
                                                   .arg(from.path, to.path, QString::fromStdString(error.message())));
}

}  // namespace velmarp
