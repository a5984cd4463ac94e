#pragma once
// The name of this workstation. It names the per-workstation work tables and
// is the default workstation identifier of a session. It is per user: the
// host name plus the user name ("HOST-user"), so that two sessions on one
// host (several users of one terminal server) never share work rows.

#include <QString>

namespace velmarp {

// The length of a session's workstation identifier (IDPC) and of every
// column that holds one.
inline constexpr int WorkstationIdLength = 50;

// The remote-session client name; empty here, where the program runs on the
// user's own desktop session.
QString TerminalClientName();

// The host name (before any domain part) upper-cased, "-", the user's login
// name; the client name of a remote session when there is one.
QString WorkstationName();

// WorkstationName within `maxLength` characters (e.g. a 20-character column):
// the host part is cut, never the user part; only a user name longer than the
// limit by itself is cut, to its first `maxLength` characters.
QString WorkstationNameWithin(int maxLength);

// How WorkstationNameWithin joins a host and a user name.
QString JoinHostAndUser(const QString& host, const QString& user, int maxLength);

}  // namespace velmarp
