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
#include "VersionText.h"
#include "app/ApplicationConventions.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "files/ProgramFolders.h"
#include "files/SettingsStore.h"
#include "secrets/BaseDbPassword.h"

namespace {

using namespace velmarp;

// The installation folder, asked while the user neither gives one holding
// the program nor gives up.
std::optional<QString> AskInstallationFolder() {
    ShowMessage(QStringLiteral("Impossibile recuperare le informazioni di installazione di V.E.L.M.A.R.. La versione "
                               "attualmente installata potrebbe risultare obsoleta oppure l'utente non dispone dei "
                               "diritti di accesso al registro si sistema.\n\nSpecificare manualmente il percorso "
                               "completo della cartella di installazione di V.E.L.M.A.R. :"));
    for (;;) {
        const QString folder = CurrentFileDialogs().getExistingDirectory(
            nullptr, QStringLiteral("Posizionamento cartella di V.E.L.M.A.R."), QString());
        if (folder.isEmpty()) return std::nullopt;
        if (updater::AcceptChosenFolder(folder)) return folder;
    }
}

}  // namespace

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
    input.foldersOf = [](const QString& folder) { return ProgramFolders::of(folder, QStringLiteral("velmarp")); };
    input.chooseFolder = AskInstallationFolder;
    input.password = BaseDbPasswordSetting();
    const std::optional<updater::Installation> found = updater::LookUpInstallation(input);
    if (!found) return 0;
    updater::WizardRunInput run;
    run.installation = *found;
    const ProgramFolders installed = input.foldersOf(found->folder);
    run.iniFile = installed.iniFilePath();
    run.logFolder = installed.logFolder();
    run.backupFolder = installed.dataFolder();
    run.packageFolder = QCoreApplication::applicationDirPath();
    run.password = input.password;
    run.versionText = version;
    const updater::UpgradeLog log = updater::WizardRunLog(run);

    updater::frmDialog wizard(*found, version);
    run.status = [&wizard](const QString& line1, const QString& line2, int percent) {
        wizard.setText(line1);
        wizard.setText2(line2);
        wizard.PctValue(percent);
        QCoreApplication::processEvents();
    };
    wizard.startUpdate = [&](const updater::WizardChoices& choices) {
        return updater::RunChosenUpgrade(run, choices, log);
    };
    wizard.showLog = [&] {
        std::unique_ptr<QDialog> window(updater::NewLogWindow(log.path(), &wizard));
        window->exec();
    };
    wizard.releaseNotes = QDir(run.packageFolder).filePath(updater::ReleaseNotesFileName(version));
    wizard.exec();
    return 0;
}
