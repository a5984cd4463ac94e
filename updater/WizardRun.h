#pragma once
// What the wizard's last page starts: the run over the installation found at
// start-up with the user's choices, everything it needs read from the
// installation itself (base database, support address, backup folder).

#include <QString>
#include <functional>

#include "InstallationLookup.h"
#include "UpgradeLog.h"
#include "frmDialog.h"

namespace velmarp::updater {

struct WizardRunInput {
    Installation installation;
    QString iniFile;       // the installation's INI file: the support address
    QString logFolder;     // where the run's log goes
    QString backupFolder;  // where copies of server databases go
    QString packageFolder;   // the updater's own folder: setup.lst and its files
    QString password;        // held for the base database's server, sent to no other
    QString versionText;
    std::function<void(const QString& line1, const QString& line2, int percent)> status;
};

// The log of a run over that installation.
UpgradeLog WizardRunLog(const WizardRunInput& input);

// True when everything chosen was upgraded and installed.
bool RunChosenUpgrade(const WizardRunInput& input, const WizardChoices& choices, const UpgradeLog& log);

}  // namespace velmarp::updater
