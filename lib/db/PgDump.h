#pragma once
// A server database dumped by pg_dump in its custom format. pg_dump reaches
// the server as the program's own connections do: host, port, user and
// database on its command line, the TLS mode and the CA file of the location
// in its environment; the password only in its environment, never on the
// command line, where other users of the machine could read it.

#include <QString>

#include "db/ConnectionSettings.h"

namespace velmarp::db {

struct PgDumpOutcome {
    bool done = false;
    QString reason;  // what pg_dump said when it failed (may be empty)
};

// Writes the dump of `settings`' database into `file`; a failed dump
// removes what it wrote.
PgDumpOutcome RunPgDump(const ConnectionSettings& settings, const QString& file);

}  // namespace velmarp::db
