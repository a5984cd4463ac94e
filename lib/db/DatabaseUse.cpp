#include "db/DatabaseUse.h"

#include <QFileInfo>
#include <thread>

#include "db/DbError.h"

namespace velmarp::db {

namespace {

// The advisory lock's key; advisory locks are kept per database, so one key
// serves every company on the server.
constexpr qint64 kCompanyLockKey = 0x56454C4D;  // "VELM"

constexpr std::chrono::milliseconds kLookInterval{50};

// One look at the sessions holding the database; `server` is the connection to
// the server's own database, opened at the first look and kept for the next.
bool heldNow(const ConnectionSettings& settings, std::unique_ptr<Connection>& server) {
    if (settings.engine == Engine::SQLite)
        return QFileInfo::exists(settings.path + QStringLiteral("-wal")) ||
               QFileInfo::exists(settings.path + QStringLiteral("-shm"));
    if (!server) {
        ConnectionSettings admin = settings;
        admin.database = QStringLiteral("postgres");
        server = OpenConnection(admin);
    }
    // Only workstations' sessions count: the server's own workers (autovacuum
    // among them) visit a database whenever they need to and leave by themselves.
    // A session leaves this list only after the server has released its locks.
    return !server
                ->query(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid() "
                                       "AND backend_type = 'client backend'"),
                        {Value(settings.database.toLower())})
                .isEmpty();
}

}  // namespace

bool DatabaseInUse(const ConnectionSettings& settings, std::chrono::milliseconds wait,
                   const std::function<void()>& stillHeld) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_ptr<Connection> server;
    while (heldNow(settings, server)) {
        if (std::chrono::steady_clock::now() >= deadline) return true;
        if (stillHeld) stillHeld();
        std::this_thread::sleep_for(kLookInterval);
    }
    return false;
}

void HoldCompanyShared(Connection& c) {
    if (c.engine() != Engine::PostgreSQL) return;
    if (!c.query(QStringLiteral("SELECT pg_try_advisory_lock_shared(?)"), {Value(kCompanyLockKey)}).value(0).toBool())
        throw DbError(ErrOpenedExclusively,
                      QStringLiteral("L'archivio %1 è in fase di aggiornamento: riprovare al termine.").arg(c.description()));
}

bool HoldCompanyExclusively(Connection& c) {
    if (c.engine() == Engine::PostgreSQL)
        return c.query(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {Value(kCompanyLockKey)}).value(0).toBool();
    c.execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    try {
        // The first write transaction takes the file's exclusive lock, kept
        // from now on until the connection closes.
        Transaction tx = c.transaction();
        const int64_t version = c.query(QStringLiteral("PRAGMA user_version")).value(0).toInt();
        c.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
        tx.commit();
    } catch (const DbError& e) {
        if (e.isLockConflict()) return false;
        throw;
    }
    return true;
}

}  // namespace velmarp::db
