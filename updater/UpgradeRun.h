#pragma once
// The upgrade run over the companies the user ticked: each, in the order of
// TabDitte, backed up (when asked) and upgraded in one transaction by the
// company upgrade, its outcome logged; after a failure the user decides
// whether to go on. Companies are matched by code, so a company removed since
// the list was read is logged and passed over.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "CompanyUpgrade.h"
#include "UpgradeLog.h"
#include "db/Connection.h"
#include "db/ConnectionSettings.h"

namespace velmarp::updater {

struct UpgradeRunInput {
    db::Connection* base = nullptr;  // the base database, open
    QString baseLocation;            // for the log
    QStringList tickedCodes;
    UpgradeType type = UpgradeType::Quick;
    bool backup = true;
    UpgradeOptions options;          // version texts, rebuild hook and question
    QString supportAddress;
    QDateTime started;
    // A company's location (TabDitte.PercorsoMDB) as connection settings.
    std::function<db::ConnectionSettings(const QString& location)> settingsOf;
    // Copies the held company database; answers the copy's path, throws on failure.
    std::function<QString(db::Connection& held, const QString& location)> backupCopy;
    // Status line 1, status line 2 and the progress (0-100) of the wizard.
    std::function<void(const QString& line1, const QString& line2, int percent)> status;
};

// True when every ticked company was upgraded.
bool RunUpgrade(const UpgradeRunInput& input, const UpgradeLog& log);

}  // namespace velmarp::updater
