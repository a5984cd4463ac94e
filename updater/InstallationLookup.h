#pragma once
// Where the main program is installed, the version it last ran as, its base
// database and the companies listed there: what the updater needs before it
// can offer anything. The main program writes the folder and version into
// its per-user settings store at every login; the updater only reads them.

#include <QSettings>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "files/ProgramFolders.h"

namespace velmarp::updater {

struct InstalledCompany {
    QString code;
    QString name;
    bool selected = true;
};

struct Installation {
    QString folder;            // the main program's folder
    QString installedVersion;  // empty when the main program never wrote it
    QString baseLocation;
    std::vector<InstalledCompany> companies;  // in the order of TabDitte's codes
    QString passwordLocation;  // the location the held password was stored for; empty: the base database's
};

// "Settings"/"Application path" and "Version"; a missing key reads as empty.
struct UpdaterSettings {
    QString folder;
    QString version;
};
UpdaterSettings ReadUpdaterSettings(QSettings& store);

// Whether the folder holds the main program: an executable file named
// "velmarp" in any case.
bool HoldsMainProgram(const QString& folder);

// A folder the user typed for an installation that could not be found:
// accepted when it holds the main program. A folder that does not exist is
// first questioned (No keeps the user choosing); a folder without the
// program is refused with a warning.
bool AcceptChosenFolder(const QString& folder);

// The base database of the installation: [Percorsi] Archivio_BASE of the
// main program's INI file when it names a server or an existing file, else
// "dbdibase.db" in the installation, then in the user's data folder; failing
// those, the INI's value stands (and cannot be opened).
QString BaseDatabaseLocation(const ProgramFolders& folders);

// The companies of TabDitte by code, every one ticked; nothing when the
// base database cannot be opened or read (an old ".mdb" archive is never opened).
std::optional<std::vector<InstalledCompany>> LoadInstalledCompanies(const QString& baseLocation,
                                                                    const QString& password);

struct LookupInput {
    QSettings* store = nullptr;  // the main program's settings store
    // The installation's folders (INI file and data) for a folder.
    std::function<ProgramFolders(const QString& folder)> foldersOf;
    // Asked when the settings lead to no folder: the folder the user chose
    // (already accepted by AcceptChosenFolder), or nothing when given up.
    std::function<std::optional<QString>()> chooseFolder;
    QString password;  // of the base database
    // The location the password was stored for, told the base database's
    // location; absent: the base database's. The program's own rule (a
    // password an earlier version stored belongs to the server location it is
    // first sent to) records that location there.
    std::function<QString(const QString& baseLocation)> passwordLocation;
};

// The whole look-up; every failure is told to the user before nothing is
// answered and the updater ends.
std::optional<Installation> LookUpInstallation(const LookupInput& input);

}  // namespace velmarp::updater
