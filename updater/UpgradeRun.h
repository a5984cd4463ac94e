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
#include <optional>

#include "CompanyUpgrade.h"
#include "ProgramFiles.h"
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
    // The installation: the office's list of postcodes placed there fills
    // each company's postcode table; its "Resources/Layouts" folders are made
    // after the companies, when the run was not broken off; then the program
    // files, when asked.
    QString installationFolder;
    std::optional<ProgramFilesInput> programFiles;
    // Status line 1, status line 2 and the progress (0-100) of the wizard.
    std::function<void(const QString& line1, const QString& line2, int percent)> status;
};

// Brings the base database and its menu catalogue to this version first; a
// failure there stops the run before any company. True when everything
// ticked was upgraded and every program file installed.
bool RunUpgrade(const UpgradeRunInput& input, const UpgradeLog& log);

}  // namespace velmarp::updater
