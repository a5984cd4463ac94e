#pragma once
// Version texts as the company's 'UPD' rows and the settings store hold them
// ("2.6.000", "2.5.12"): compared part by part as numbers, so "2.10.000" is
// above "2.6.000" and "2.5.12" equals "2.5.012". A text that does not parse
// is unknown.

#include <QString>
#include <optional>
#include <vector>

#include "db/Connection.h"

namespace velmarp::updater {

using VersionParts = std::vector<int>;

// At least major and minor, each part digits only; nullopt otherwise.
std::optional<VersionParts> ParseVersion(const QString& text);
// <0, 0, >0; missing parts count as zero.
int CompareVersions(const VersionParts& a, const VersionParts& b);

// The version this program applies: major, ".", minor, ".", three-digit revision.
QString ProgramVersionText();

// The release notes shipped beside the updater: "update.2_6_000.html".
QString ReleaseNotesFileName(const QString& versionText);

struct AppliedVersion {
    QString text;                       // as found; empty when nothing is known
    std::optional<VersionParts> parts;  // nullopt: unknown
    bool fromInstalled = false;         // no 'UPD' row: the installed version stood in
};

// The highest 'UPD' row of the company; none -> the installed version.
AppliedVersion LastAppliedVersion(db::Connection& company, const QString& installedVersion);

// Archives last upgraded below 2.6 have their due dates rebuilt from the documents.
bool NeedsDueDateRebuild(const AppliedVersion& version);

// The version an archive that records none is taken for when nothing else
// stands in: older than any the upgrade tells apart, so every step it keys on
// a version runs (each is safe on an archive that already had it).
QString OldestVersionText();
// What the upgrade of such an archive reports.
QString UnrecordedVersionNote();

}  // namespace velmarp::updater
