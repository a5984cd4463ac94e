/*
 * Finds the installed program and the companies it manages, starting from the stored settings.
 * LookUpInstallation leads the way: the folder comes from the settings or from the user, the
 * folder gives the base database, and the database gives the company list. Each step needs the
 * result of the one before, so the order is fixed. The helpers report failure through their return
 * values, and LookUpInstallation turns a failure into a message and an empty result.
 */
#include "InstallationLookup.h"

#include <QDir>
#include <QFileInfo>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/DatabaseLocation.h"
#include "db/ServerPasswords.h"
#include "files/FileSystem.h"
#include "files/IniAccess.h"

namespace velmarp::updater {

namespace {

const QString kBaseArchiveFile = QStringLiteral("dbdibase.db");
const QString kProgramFile = QStringLiteral("velmarp");

// The isFile test rules out a folder that happens to bear the archive's name.
bool IsOpenableFile(const QString& path) { return FileExists(path) && QFileInfo(path).isFile(); }

}  // namespace

UpdaterSettings ReadUpdaterSettings(QSettings& store) {
    return {store.value(QStringLiteral("Settings/Application path")).toString(),
            store.value(QStringLiteral("Settings/Version")).toString()};
}

// Lists the folder and compares names itself, so "Velmarp" is found on a case-sensitive file
// system too. The whole name must match, and a missing folder lists nothing and gives false.
bool HoldsMainProgram(const QString& folder) {
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    return std::any_of(entries.begin(), entries.end(), [](const QFileInfo& file) {
        return file.fileName().compare(kProgramFile, Qt::CaseInsensitive) == 0 && file.isExecutable();
    });
}

bool AcceptChosenFolder(const QString& folder) {
    if (!FolderExists(folder)) {
        PromptRequest question;
        question.text = QStringLiteral("Impossibile accedere alla cartella '") + folder +
                        QStringLiteral("'!. La cartella non esiste oppure non si dispone dei diritti di accesso alla "
                                       "cartella. Proseguire comunque?");
        question.icon = PromptIcon::Warning;
        question.buttons = PromptButtons::YesNo;
        // Closing the question with Escape counts as No.
        question.escapeAnswer = PromptAnswer::No;
        // Yes only lets the check go on: the folder must still hold the program to be accepted.
        if (CurrentPrompter().ask(question) != PromptAnswer::Yes) return false;
    }
    if (HoldsMainProgram(folder)) return true;
    ShowMessage(QStringLiteral("Impossibile trovare il file di programma di Velmar nella cartella selezionata! "
                               "Selezionare un nuovo percorso."),
                QString(), PromptIcon::Warning);
    return false;
}

QString BaseDatabaseLocation(const ProgramFolders& folders) {
    const QString ini = folders.iniFilePath();
    const QString configured = IniRead(QStringLiteral("Percorsi"), QStringLiteral("Archivio_BASE"), ini);
    if (IsServerLocation(configured) || IsOpenableFile(configured)) return configured;
    // If the INI names a file that is gone, a dbdibase.db in the program folder wins over one in
    // the data folder.
    for (const QString& folder : {folders.programFolder(), folders.dataFolder()}) {
        const QString candidate = QDir(folder).filePath(kBaseArchiveFile);
        if (IsOpenableFile(candidate)) return candidate;
    }
    // Returned although it cannot be used, so that the caller's warning can name the configured
    // location.
    return configured;
}

// An empty list means the table was read and holds no companies; no value means it could not be
// read. An error halfway through discards the companies already collected.
std::optional<std::vector<InstalledCompany>> LoadInstalledCompanies(const QString& baseLocation,
                                                                    const QString& password) {
    if (baseLocation.isEmpty() || IsAccessArchive(baseLocation)) return std::nullopt;
    try {
        auto base = db::OpenConnection(LocationSettings(baseLocation, password));
        std::vector<InstalledCompany> companies;
        db::Recordset rs =
            base->query(QStringLiteral("SELECT Codice_Ditta, Denominazione FROM TabDitte ORDER BY Codice_Ditta"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            companies.push_back({rs.text(QStringLiteral("Codice_Ditta")), rs.text(QStringLiteral("Denominazione"))});
        return companies;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// `store` and `foldersOf` must be set, as both are used without a check; the other two callbacks
// may be left empty.
std::optional<Installation> LookUpInstallation(const LookupInput& in) {
    const UpdaterSettings settings = ReadUpdaterSettings(*in.store);
    Installation found;
    found.installedVersion = settings.version;
    found.folder = settings.folder;
    if (!FolderExists(found.folder)) {
        // The chosen folder is taken as it comes, so the callback must have checked it. The
        // version stays the one from the settings.
        const std::optional<QString> chosen = in.chooseFolder ? in.chooseFolder() : std::nullopt;
        if (!chosen) {
            ShowMessage(QStringLiteral("Impossibile eseguire il programma di aggiornamento!"));
            return std::nullopt;
        }
        found.folder = *chosen;
    }
    found.baseLocation = BaseDatabaseLocation(in.foldersOf(found.folder));
    // This can be resolved only now, because the callback needs the base database's location.
    found.passwordLocation = in.passwordLocation ? in.passwordLocation(found.baseLocation) : found.baseLocation;
    std::optional<std::vector<InstalledCompany>> companies = LoadInstalledCompanies(
        found.baseLocation, ServerPasswords::Held(found.passwordLocation, in.password).passwordFor(found.baseLocation));
    if (!companies) {
        ShowMessage(QStringLiteral("Impossibile recuperare le aziende installate dall'archivio ") +
                        (found.baseLocation.isEmpty() ? kBaseArchiveFile : found.baseLocation),
                    QString(), PromptIcon::Warning);
        return std::nullopt;
    }
    found.companies = std::move(*companies);
    return found;
}

}  // namespace velmarp::updater
