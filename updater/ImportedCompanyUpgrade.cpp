#include "ImportedCompanyUpgrade.h"

#include "DueDateRebuild.h"
#include "VersionText.h"

namespace velmarp::updater {

CompanyUpgradeResult UpgradeImportedCompany(const db::ConnectionSettings& database, const QString& title) {
    UpgradeOptions options;
    options.installedVersion = ProgramVersionText();
    options.rebuildDueDates = RebuildDueDates;
    options.confirmRebuild = [title](db::Connection& company) { return MayReplaceDueDates(company, title); };
    return UpgradeCompany(database, UpgradeType::Quick, options);
}

}  // namespace velmarp::updater
