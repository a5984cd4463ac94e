#pragma once
// Reading FTP folder listings: machine listings (MLSD, RFC 3659) and
// modification times (MDTM), and matching names against a mask.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace velmarp {

struct RemoteFileEntry {
    QString name;
    QDateTime lastWrite;  // local wall-clock time (see core/LocalDateTime.h); invalid when unknown
};

// The plain files of a machine listing, in the server's order.
std::vector<RemoteFileEntry> ParseMlsdListing(const QByteArray& listing);

// A server time "YYYYMMDDHHMMSS[.fff]" (always UTC) as local wall-clock time.
QDateTime FtpTimeToLocal(const QString& text);
// A time from the transfer library (seconds since 1970, UTC) as local wall-clock time.
QDateTime EpochToLocal(long long seconds);

// Whether the name matches a mask of "*" and "?" wildcards, ignoring case
// (as on the office's own machines); an empty mask matches everything.
bool MatchesMask(const QString& name, const QString& mask);

}  // namespace velmarp
