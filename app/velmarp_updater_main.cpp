// The updater: finds the main program's installation, its base database and
// companies, then lets the user upgrade them through the wizard.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "InstallationLookup.h"
#include "LogWindow.h"
#include "WizardRun.h"
#include "frmDialog.h"
#include "frmUpdate.h"
#include "VersionText.h"
#include "app/ApplicationConventions.h"
#include "files/ProgramFolders.h"
#include "files/SettingsStore.h"
#include "secrets/BaseDbPassword.h"

using namespace velmarp;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMARP"));
    const QString version = updater::ProgramVersionText();
    const ProgramFolders own = ProgramFolders::current();
    InitApplicationConventions(app, QStringLiteral("VELMARP - Installazione aggiornamento ver. ") + version,
                               own.logFolder());

    const auto store = OpenUserSettingsStore(QStringLiteral("VELMARP"));
    updater::LookupInput input;
    input.store = store.get();
    // Gives the folders of an installation found elsewhere, while `own` holds those of the running
    // updater. The lookup uses it, and so does the code below once the folder is known.
    input.foldersOf = [](const QString& folder) { return ProgramFolders::of(folder, QStringLiteral("velmarp")); };
    input.chooseFolder = [] { return updater::AskInstallationFolder(); };
    input.password = BaseDbPasswordSetting();
    input.passwordLocation = &BaseDbPasswordLocation;
    const std::optional<updater::Installation> found = updater::LookUpInstallation(input);
    // With no installation the updater ends with exit code 0, before a log or a wizard is made.
    if (!found) return 0;
    updater::WizardRunInput run;
    run.installation = *found;
    // The settings file, logs and backups belong to the installed program; the package is read
    // from the updater's own folder.
    const ProgramFolders installed = input.foldersOf(found->folder);
    run.iniFile = installed.iniFilePath();
    run.logFolder = installed.logFolder();
    run.backupFolder = installed.dataFolder();
    run.packageFolder = QCoreApplication::applicationDirPath();
    run.password = input.password;
    run.versionText = version;
    // The log is made from `run`, so its folders and version must be filled in by now. Only the
    // status callback follows, because it needs the wizard.
    const updater::UpgradeLog log = updater::WizardRunLog(run);

    updater::frmDialog wizard(*found, version);
    // This writes to widgets, so it has to be called on the GUI thread. processEvents() lets the
    // new texts and percentage be painted while an upgrade keeps that thread busy.
    run.status = [&wizard](const QString& line1, const QString& line2, int percent) {
        wizard.setText(line1);
        wizard.setText2(line2);
        wizard.PctValue(percent);
        QCoreApplication::processEvents();
    };
    // The captured locals outlive wizard.exec(), so holding them by reference holds good for as
    // long as the wizard can call back.
    wizard.startUpdate = [&](const updater::WizardChoices& choices) {
        return updater::RunChosenUpgrade(run, choices, log);
    };
    wizard.showLog = [&] {
        // The log window is destroyed as soon as it closes, so asking for the log again builds a
        // new one.
        std::unique_ptr<QDialog> window(updater::NewLogWindow(log.path(), &wizard));
        window->exec();
    };
    wizard.releaseNotes = QDir(run.packageFolder).filePath(updater::ReleaseNotesFileName(version));
    wizard.exec();
    return 0;
}
