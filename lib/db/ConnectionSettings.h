#pragma once
// Which database a connection opens and how.

#include <QString>

namespace velmarp::db {

enum class Engine { SQLite, PostgreSQL };

struct ConnectionSettings {
    Engine engine = Engine::SQLite;
    // SQLite: the database file (".db").
    QString path;
    bool createIfMissing = false;  // otherwise a missing file is an error (3024)
    // PostgreSQL. An empty host means the default local socket; a host starting
    // with "/" is a socket folder. The password is a secret: never logged or shown.
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // libpq's "sslmode" (e.g. "verify-full" for a server reached over the
    // network) and the CA file that vouches for the server; empty: libpq's default.
    QString sslMode;
    QString sslRootCert;

    int busyTimeoutMs = 5000;  // SQLite: how long a write waits for another workstation
    int lockTimeoutMs = 5000;  // PostgreSQL: how long a row or table lock is awaited
};

}  // namespace velmarp::db
