#pragma once
// Where a database is: a SQLite file path, or a database on a PostgreSQL
// server written as "postgresql://[user@]host[:port]/database" (a socket
// folder as "postgresql://user@/database?host=/folder&port=5433"; "sslmode"
// and "sslrootcert" in the query reach libpq as they stand). The base
// database's location comes from the INI file; each company's from TabDitte.
// A location never carries a password: that is a setting of the installation.

#include <QString>

#include "db/ConnectionSettings.h"

namespace velmarp {

bool IsServerLocation(const QString& location);
// True for an old Access archive (".mdb"), which is imported, never opened.
bool IsAccessArchive(const QString& location);

db::ConnectionSettings LocationSettings(const QString& location, const QString& password = QString());

// True when both locations are on one database server (host, or socket
// folder, and port); a file is on no server.
bool SameServer(const QString& a, const QString& b);
// The server a location is on (host or socket folder, and port), one text per server.
QString ServerOf(const QString& location);
// True when a connection to `location` is protected no less than one to
// `heldFor`: its "sslmode" is as strong or stronger (disable < allow <
// prefer < require < verify-ca < verify-full; none written is "prefer", a
// value that is none of them the weakest) and, where `heldFor` verifies the
// server (verify-ca, verify-full), it verifies it against the same
// "sslrootcert".
bool TlsNoWeaker(const QString& location, const QString& heldFor);
// The password held for `heldFor` may be sent to `location`: the same
// server, reached with TLS settings no weaker (TlsNoWeaker).
bool HeldPasswordServes(const QString& location, const QString& heldFor);

// The location of a company's database beside the base database: on the same
// server the database "<base database>_<code>" (lower case, so that several
// installations can share a server), or the file "<code>.db" in the folder.
QString CompanyLocation(const QString& baseLocation, const QString& companyCode, const QString& folder);

bool DatabaseExists(const db::ConnectionSettings& settings);
// Creates an empty database (a new file, or a UTF-8 C-collation database on the server).
void CreateEmptyDatabase(const db::ConnectionSettings& settings);
// Removes a database: the file with its journal files, or the server database.
void DropDatabase(const db::ConnectionSettings& settings);
// Moves a database to the other name on the same engine, replacing what is
// there (a file is renamed over the target; a server database is renamed
// once the target is dropped). Nobody may hold the source open.
void RenameDatabase(const db::ConnectionSettings& from, const db::ConnectionSettings& to);

}  // namespace velmarp
