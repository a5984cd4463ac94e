/*
 * Reads, compares and writes version numbers, and finds the version a company archive was last
 * upgraded to. Texts become lists of numbers through ParseVersion, and CompareVersions orders
 * those lists. LastAppliedVersion uses both on the archive's records, and NeedsDueDateRebuild
 * judges its result against a fixed threshold.
 */
#include "VersionText.h"

#include <QStringList>
#include <algorithm>

#include "db/Recordset.h"

namespace velmarp::updater {

namespace {

// The first version whose archives keep their due dates as they are.
const VersionParts kDueDatesKeptSince{2, 6};

}  // namespace

std::optional<VersionParts> ParseVersion(const QString& text) {
    const QStringList pieces = text.trimmed().split(QLatin1Char('.'));
    if (pieces.size() < 2) return std::nullopt;
    VersionParts parts;
    for (const QString& piece : pieces) {
        // Six digits at most keep toInt within range. One bad piece refuses the whole text: "2.6b"
        // gives nothing, while "2.6.000" gives {2, 6, 0}.
        if (piece.isEmpty() || piece.size() > 6 || !std::all_of(piece.begin(), piece.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            }))
            return std::nullopt;
        parts.push_back(piece.toInt());
    }
    return parts;
}

int CompareVersions(const VersionParts& a, const VersionParts& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // A missing part counts as 0, so 2.6 equals 2.6.0 and 2.6.1 is above both.
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QString ProgramVersionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(VELMARP_VERSION_MAJOR)
        .arg(VELMARP_VERSION_MINOR)
        .arg(VELMARP_VERSION_PATCH, 3, 10, QLatin1Char('0'));
}

QString ReleaseNotesFileName(const QString& versionText) {
    return QStringLiteral("update.") + QString(versionText).replace(QLatin1Char('.'), QLatin1Char('_')) +
           QStringLiteral(".html");
}

AppliedVersion LastAppliedVersion(db::Connection& c, const QString& installedVersion) {
    db::Recordset rs = c.query(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'UPD' ORDER BY Cod"));
    // With no upgrade recorded, the installed version stands in and the third field is set to
    // true.
    if (rs.isEmpty()) return {installedVersion.trimmed(), ParseVersion(installedVersion), true};
    AppliedVersion best;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString text = rs.text(QStringLiteral("Cod"));
        const std::optional<VersionParts> parts = ParseVersion(text);
        if (best.text.isEmpty()) best.text = text;  // named when none parses
        // Compared by number because text order would put "2.10.000" before "2.9.000".
        if (parts && (!best.parts || CompareVersions(*parts, *best.parts) > 0)) best = {text, parts, false};
    }
    return best;
}

bool NeedsDueDateRebuild(const AppliedVersion& version) {
    // 2.5.999 answers true and 2.6.000 false; a version that did not parse also answers false.
    return version.parts && CompareVersions(*version.parts, kDueDatesKeptSince) < 0;
}

QString OldestVersionText() { return QStringLiteral("0.0.000"); }

QString UnrecordedVersionNote() {
    return QStringLiteral("L'archivio non indica la versione dell'ultimo aggiornamento: è stato aggiornato come un "
                          "archivio delle versioni precedenti alla %1.%2")
        .arg(kDueDatesKeptSince[0])
        .arg(kDueDatesKeptSince[1]);
}

}  // namespace velmarp::updater
