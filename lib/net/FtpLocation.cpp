/*
 * Builds percent-encoded FTP addresses from a server, a list of folder segments and a flag for
 * paths that start at the root. A location isn't altered by a folder change: changedTo answers a
 * new one, which the caller can drop if the server refuses it.
 */
#include "net/FtpLocation.h"

#include <QUrl>

namespace velmarp {

namespace {

// Empty and "." parts vanish, so "a//./b/" gives a and b; ".." stays as a segment.
QStringList Segments(const QString& path) {
    QStringList out;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part != QLatin1String(".")) out << part;
    return out;
}

QByteArray Encoded(const QStringList& segments) {
    QByteArray path;
    for (const QString& s : segments) path += QUrl::toPercentEncoding(s) + '/';
    return path;
}

}  // namespace

FtpLocation::FtpLocation(const QString& host) {
    QString name = host.trimmed();
    const qsizetype scheme = name.indexOf(QLatin1String("://"));
    if (scheme >= 0) name = name.mid(scheme + 3);
    while (name.endsWith(QLatin1Char('/'))) name.chop(1);
    base_ = "ftp://" + name.toUtf8() + '/';
}

FtpLocation FtpLocation::changedTo(const QString& folder) const {
    FtpLocation next = *this;
    if (folder.startsWith(QLatin1Char('/'))) {
        next.absolute_ = true;
        next.segments_ = Segments(folder);
    } else {
        // The absolute flag is inherited: from "/pub", "in" leads to "/pub/in".
        next.segments_ += Segments(folder);
    }
    return next;
}

QByteArray FtpLocation::folderUrl() const {
    // "%2F" first makes the path start at the server's root instead of the login folder.
    return base_ + (absolute_ ? QByteArray("%2F/") : QByteArray()) + Encoded(segments_);
}

QByteArray FtpLocation::fileUrl(const QString& name) const {
    QStringList parts = Segments(name);
    // takeLast leaves just the folders in parts, so "sub/a b.txt" ends as "sub/a%20b.txt".
    const QString file = parts.isEmpty() ? QString() : parts.takeLast();
    return folderUrl() + Encoded(parts) + QUrl::toPercentEncoding(file);
}

bool HasControlBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}

}  // namespace velmarp
