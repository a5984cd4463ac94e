#pragma once
// Where the program keeps its INI file, logs and default data: in the
// program folder when it is writable (as an installation in the user's own
// folder is), else in the user's XDG config and data folders, "VELMARP" below
// each. Nothing is ever executed from these folders.

#include <QString>

namespace velmarp {

class ProgramFolders {
public:
    ProgramFolders(QString programFolder, QString executableName, QString userConfigFolder,
                   QString userDataFolder, bool programFolderWritable);
    // The running program's folders.
    static ProgramFolders current();
    // The folders of the program installed in the folder, for this user.
    static ProgramFolders of(const QString& folder, const QString& executableName);

    const QString& programFolder() const { return programFolder_; }
    bool programFolderWritable() const { return programFolderWritable_; }
    // Where the INI file lives (the folder is created when missing).
    QString configFolder() const;
    // Default data, such as the base database (the folder is created when missing).
    QString dataFolder() const;
    // Text logs; beside the data, where the program folder held them.
    QString logFolder() const;
    // The INI file: its name (IniFileName) matched without regard to case.
    // With a read-only program folder, the user's copy; the first time, the
    // program folder's INI (when there is one) is copied there.
    QString iniFilePath() const;

private:
    QString programFolder_;
    QString executableName_;
    QString userConfigFolder_;
    QString userDataFolder_;
    bool programFolderWritable_;
};

// The INI file's name for an executable: upper-cased, a leading "_" and a
// trailing ".EXE" removed, ".INI" added ("velmarp" -> "VELMARP.INI").
QString IniFileName(const QString& executableName);

// Whether a file can be created in the folder.
bool IsFolderWritable(const QString& folder);

// Shorthands for ProgramFolders::current().
QString ProgramFolder();
QString IniFilePath();
QString DataFolder();
QString LogFolder();

// The user's documents folder (XDG), where the files a user saves are
// proposed; the home folder when it does not exist.
QString UserDocumentsFolder();

}  // namespace velmarp
