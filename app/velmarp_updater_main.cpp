// The updater: finds the main program's installation, its base database and
// companies. The upgrade wizard will be started from here.
#include <QApplication>
#include <QFileInfo>

#include "InstallationLookup.h"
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

QString Summary(const updater::Installation& found, const QString& version) {
    QString text = QStringLiteral("Aggiornamento alla versione %1\nInstallazione: %2\nVersione installata: %3\n"
                                  "Archivio di base: %4\n\nAziende installate:")
                       .arg(version, found.folder,
                            found.installedVersion.isEmpty() ? QStringLiteral("(non riconosciuta)")
                                                             : found.installedVersion,
                            found.baseLocation);
    for (const updater::InstalledCompany& company : found.companies)
        text += QStringLiteral("\n") + company.code + QStringLiteral(" - ") + company.name;
    return text;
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
    ShowMessage(Summary(*found, version));
    return 0;
}
