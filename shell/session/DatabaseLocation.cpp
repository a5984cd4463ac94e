#include "session/DatabaseLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include "db/Connection.h"
#include "db/PostgresConnection.h"

namespace velmarp {

namespace {

const QString kScheme = QStringLiteral("postgresql://");

// The target database may not exist yet, so checks and creation connect to the server's "postgres"
// database with the same host and user.
db::ConnectionSettings maintenanceSettings(const db::ConnectionSettings& server) {
    db::ConnectionSettings s = server;
    s.database = QStringLiteral("postgres");
    return s;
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
    // Drops the leading slash: "/Studio" becomes "studio".
    s.database = url.path().mid(1).toLower();
    // A socket folder (or a host a URL cannot carry) goes in the query, as libpq writes it.
    const QUrlQuery query(url);
    // Overrides the URL's own host. Full decoding restores the slashes: "?host=%2Fvar%2Frun" gives
    // "/var/run".
    if (query.hasQueryItem(QStringLiteral("host"))) s.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("port"))) s.port = query.queryItemValue(QStringLiteral("port")).toInt();
    s.password = password;
    return s;
}

QString CompanyLocation(const QString& baseLocation, const QString& companyCode, const QString& folder) {
    if (IsServerLocation(baseLocation)) {
        QUrl url(baseLocation.trimmed());
        url.setPath(QLatin1Char('/') + url.path().mid(1).toLower() + QLatin1Char('_') + companyCode.toLower());
        return url.toString();
    }
    return QDir(folder).filePath(companyCode + QStringLiteral(".db"));
}

bool DatabaseExists(const db::ConnectionSettings& settings) {
    if (settings.engine == db::Engine::SQLite) return QFileInfo(settings.path).isFile();
    auto admin = db::OpenConnection(maintenanceSettings(settings));
    return !admin->query(QStringLiteral("SELECT datname FROM pg_database WHERE datname = ?"),
                         {Value(settings.database.toLower())})
                .isEmpty();
}

void CreateEmptyDatabase(const db::ConnectionSettings& settings) {
    if (settings.engine == db::Engine::SQLite) {
        // SQLite creates the file but not the folders above it.
        QDir().mkpath(QFileInfo(settings.path).absolutePath());
        db::ConnectionSettings s = settings;
        s.createIfMissing = true;
        db::OpenConnection(s);
        return;
    }
    db::CreatePostgresDatabase(maintenanceSettings(settings), settings.database);
}

}  // namespace velmarp
