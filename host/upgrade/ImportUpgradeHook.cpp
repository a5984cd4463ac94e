/*
 * Holds the one installed upgrade function in a function-local static, created on first use, and
 * calls it only when it is not empty.
 */
#include "upgrade/ImportUpgradeHook.h"

namespace velmarp::host {

namespace {

ImportUpgrade& installed() {
    static ImportUpgrade upgrade;
    return upgrade;
}

}  // namespace

void SetImportUpgrade(ImportUpgrade upgrade) { installed() = std::move(upgrade); }

std::optional<CompanyUpgradeOutcome> UpgradeImportedCompany(const db::ConnectionSettings& database) {
    if (!installed()) return std::nullopt;
    return installed()(database);
}

}  // namespace velmarp::host
