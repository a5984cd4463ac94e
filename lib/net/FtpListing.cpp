/*
 * Turns server text and numbers into file entries and local times. A listing is cut into lines,
 * each line into facts and a name, and the modify fact goes through FtpTimeToLocal. Both time
 * converters end in UtcToLocal and answer an invalid QDateTime for input they can't use.
 */
#include "net/FtpListing.h"

#include <QRegularExpression>

#include "core/LocalDateTime.h"

namespace velmarp {

namespace {

QDateTime UtcToLocal(const QDateTime& utc) {
    const QDateTime local = utc.toLocalTime();
    return LocalDateTime(local.date(), local.time());
}

}  // namespace

std::vector<RemoteFileEntry> ParseMlsdListing(const QByteArray& listing) {
    std::vector<RemoteFileEntry> entries;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype space = line.indexOf(' ');
        // Skips the empty piece after the last line break and lines without facts. In
        // "type=file;size=5; a b.txt" the first space ends the facts, so the name keeps its own
        // spaces.
        if (space <= 0) continue;
        QString type;
        QString modify;
        for (const QByteArray& fact : line.left(space).split(';')) {
            const qsizetype eq = fact.indexOf('=');
            if (eq <= 0) continue;
            const QByteArray name = fact.left(eq).toLower();
            const QString value = QString::fromUtf8(fact.mid(eq + 1));
            if (name == "type") type = value.toLower();
            else if (name == "modify") modify = value;
        }
        if (type != QLatin1String("file")) continue;
        // A missing modify fact gives an invalid time, but the file is still listed.
        entries.push_back({QString::fromUtf8(line.mid(space + 1)), FtpTimeToLocal(modify)});
    }
    return entries;
}

QDateTime FtpTimeToLocal(const QString& text) {
    if (text.size() < 14) return {};
    const QDate date(text.mid(0, 4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    const QTime time(text.mid(8, 2).toInt(), text.mid(10, 2).toInt(), text.mid(12, 2).toInt());
    // Rejects month 13 or second 60, for example.
    if (!date.isValid() || !time.isValid()) return {};
    return UtcToLocal(QDateTime(date, time, Qt::UTC));
}

QDateTime EpochToLocal(long long seconds) {
    if (seconds < 0) return {};
    return UtcToLocal(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

bool MatchesMask(const QString& name, const QString& mask) {
    if (mask.isEmpty()) return true;
    // The converted pattern covers the whole name: "*.txt" matches "A.TXT" but not "a.txt.bak".
    const QRegularExpression pattern(
        QRegularExpression::wildcardToRegularExpression(mask),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

}  // namespace velmarp
