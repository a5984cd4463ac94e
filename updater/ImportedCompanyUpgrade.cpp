/*
 * Runs the ordinary company upgrade in its quick form on a newly imported database, supplying the
 * due-date rebuild and its question as callbacks.
 */
#include "ImportedCompanyUpgrade.h"

#include "DueDateRebuild.h"
#include "PostcodeStep.h"
#include "VersionText.h"

namespace velmarp::updater {

CompanyUpgradeResult UpgradeImportedCompany(const db::ConnectionSettings& database, const QString& title,
                                            const QString& programFolder) {
    UpgradeOptions options;
    options.postcodeFile = PostcodeFileIn(programFolder);
    // An archive made by the old program and never upgraded records no version.
    options.installedVersion = OldestVersionText();
    options.rebuildDueDates = RebuildDueDates;
    // The title is captured by copy, so the callback does not depend on the caller's string.
    options.confirmRebuild = [title](db::Connection& company) { return MayReplaceDueDates(company, title); };
    CompanyUpgradeResult result = UpgradeCompany(database, UpgradeType::Quick, options);
    // A failed upgrade keeps its log exactly as UpgradeCompany returned it.
    if (result.succeeded() && result.versionUnrecorded) result.log.prepend(UnrecordedVersionNote());
    return result;
}

}  // namespace velmarp::updater
