#include "WizardRun.h"

#include "DueDateRebuild.h"
#include "UpgradeRun.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "errors/ErrorReporter.h"
#include "db/ArchiveBackup.h"
#include "db/DatabaseLocation.h"
#include "db/ServerPasswords.h"
#include "files/IniAccess.h"

namespace velmarp::updater {

namespace {

const QString kTitle = QStringLiteral("Aggiornamento archivi");

bool runChosen(const WizardRunInput& in, const WizardChoices& choices, const UpgradeLog& log) {
    UpgradeRunInput run;
    run.baseLocation = in.installation.baseLocation;
    run.started = Now();
    run.supportAddress = IniRead(QStringLiteral("GENERALE"), QStringLiteral("EmailAssistenza"), in.iniFile);
    // The held password goes to the server it was stored for only, with TLS
    // settings no weaker: another server, the base database's too when its
    // settings were weakened since, is reached without one and its refusal logged.
    const ServerPasswords passwords = ServerPasswords::Held(
        in.installation.passwordLocation.isEmpty() ? in.installation.baseLocation : in.installation.passwordLocation,
        in.password);
    std::unique_ptr<db::Connection> base;
    try {
        base = db::OpenConnection(passwords.settingsFor(in.installation.baseLocation));
    } catch (const std::exception& e) {
        log.header(run.started);
        log.line(QStringLiteral("Apertura archivio ") + run.baseLocation);
        log.line(QStringLiteral("Impossibile recuperare le aziende installate dall'archivio ") + run.baseLocation);
        log.trailer(run.supportAddress);
        ShowMessage(QStringLiteral("Impossibile recuperare le aziende installate dall'archivio ") + run.baseLocation +
                        QStringLiteral(":\n") + QString::fromUtf8(e.what()),
                    kTitle, PromptIcon::Warning);
        return false;
    }
    run.base = base.get();
    for (const InstalledCompany& company : choices.companies)
        if (company.selected) run.tickedCodes << company.code;
    run.type = choices.upgradeType == 1 ? UpgradeType::Full : UpgradeType::Quick;
    run.backup = choices.backup || choices.restore;
    run.options.versionText = in.versionText;
    run.options.installedVersion = in.installation.installedVersion;
    run.options.rebuildDueDates = RebuildDueDates;
    run.options.confirmRebuild = [](db::Connection& company) {
        return MayReplaceDueDates(company, kTitle);
    };
    run.settingsOf = [passwords](const QString& location) { return passwords.settingsFor(location); };
    const QString backupFolder = in.backupFolder;
    run.backupCopy = [passwords, backupFolder](db::Connection& held, const QString& location) {
        return BackupHeldDatabase(held, location, passwords.passwordFor(location), backupFolder);
    };
    run.installationFolder = in.installation.folder;
    if (choices.programFiles && ProgramFilesWritable(in.installation.folder))
        run.programFiles = ProgramFilesInput{in.packageFolder, in.installation.folder, in.installation.installedVersion, {}};
    run.status = in.status;
    return RunUpgrade(run, log);
}

}  // namespace

UpgradeLog WizardRunLog(const WizardRunInput& in) { return UpgradeLog(in.logFolder, in.versionText); }

bool RunChosenUpgrade(const WizardRunInput& in, const WizardChoices& choices, const UpgradeLog& log) {
    // The log is written first of all, so a log that cannot be written stops
    // the run before any database changes; nothing may escape to the wizard.
    try {
        return runChosen(in, choices, log);
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return false;
    }
}

}  // namespace velmarp::updater
