#pragma once
// The program files an update package carries, listed in "setup.lst" beside
// the updater ([FILES] 1, 2, ...: file, destination, backup, overwrite,
// register). They replace the installed ones all together or not at all:
// every file is first copied beside its destination under a temporary name
// and checked; only when all are in place are the old files backed up and
// the new ones renamed over them. A running program keeps the file it
// started from.

#include <QString>
#include <functional>
#include <vector>

#include "UpgradeLog.h"

namespace velmarp::updater {

struct SetupEntry {
    QString file;
    QString destination;  // as written, macros not yet replaced
    bool backup = false;
    bool overwrite = false;
    QString registerField;
};

// The entries of [FILES] from key 1 up to the first key with no value.
std::vector<SetupEntry> ReadSetupList(const QString& path);

// The destination folder with "$(apppath)" and "$(reports)" replaced (any
// case), ending in "/"; empty when it names the system folder or resolves
// outside the installation, where nothing is ever installed.
QString ResolveDestination(const QString& destination, const QString& installation);

// Whether the installation's program files can be replaced here; a folder
// the user cannot write (a distribution package) is updated by the system.
bool ProgramFilesWritable(const QString& installation);

struct ProgramFilesInput {
    QString packageFolder;     // the updater's folder, holding setup.lst and the files
    QString installation;      // the main program's folder
    QString installedVersion;  // names the backups ("<file>.<version>")
    std::function<void(const QString& line2)> status;
};

// Installs the list; every outcome is logged. True when nothing failed.
bool InstallProgramFiles(const ProgramFilesInput& input, const UpgradeLog& log);

}  // namespace velmarp::updater
