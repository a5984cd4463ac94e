#include "ImportedCompanyUpgrade.h"

#include "DueDateRebuild.h"
#include "PostcodeStep.h"
#include "VersionText.h"

namespace velmarp::updater {

CompanyUpgradeResult UpgradeImportedCompany(const db::ConnectionSettings& database, const QString& title,
                                            const QString& programFolder) {
    UpgradeOptions options;
    options.postcodeFile = PostcodeFileIn(programFolder);
    options.installedVersion = ProgramVersionText();
    options.rebuildDueDates = RebuildDueDates;
    options.confirmRebuild = [title](db::Connection& company) { return MayReplaceDueDates(company, title); };
    return UpgradeCompany(database, UpgradeType::Quick, options);
}

}  // namespace velmarp::updater
