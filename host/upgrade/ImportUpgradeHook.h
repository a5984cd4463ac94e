#pragma once
// The upgrade engine as the company import (shell) reaches it: a company
// database just made from an old archive is brought to this version as an
// upgrade brings an installed one (data steps, the due-date rebuild of
// archives below 2.6 with its question, the version row), quick and without
// a backup, since the archive it came from is untouched. The engine lies
// outside the shell's links: the program (app/) installs it at start-up and
// tests install their own.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "db/ConnectionSettings.h"

namespace velmarp::host {

struct CompanyUpgradeOutcome {
    bool done = false;
    QString error;    // why it failed, when it did
    QStringList log;  // what the upgrade noted, one line each
};

using ImportUpgrade = std::function<CompanyUpgradeOutcome(const db::ConnectionSettings& database)>;

// Installs the engine; an empty function removes it.
void SetImportUpgrade(ImportUpgrade upgrade);

// Nothing (std::nullopt) when no engine is installed.
std::optional<CompanyUpgradeOutcome> UpgradeImportedCompany(const db::ConnectionSettings& database);

}  // namespace velmarp::host
