/*
 * Answers from the "-wal" and "-shm" files for SQLite, without opening the database, and from the
 * session list for a server.
 */
#include "companies/DatabaseUse.h"

#include <QFileInfo>

#include "db/Connection.h"

namespace velmarp {

bool DatabaseInUse(const db::ConnectionSettings& settings) {
    if (settings.engine == db::Engine::SQLite)
        return QFileInfo::exists(settings.path + QStringLiteral("-wal")) ||
               QFileInfo::exists(settings.path + QStringLiteral("-shm"));
    // Connects to "postgres" instead, so that asking adds no session to the database in question.
    db::ConnectionSettings admin = settings;
    admin.database = QStringLiteral("postgres");
    auto server = db::OpenConnection(admin);
    return !server
                ->query(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()"),
                        {Value(settings.database.toLower())})
                .isEmpty();
}

}  // namespace velmarp
