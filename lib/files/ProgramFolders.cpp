/*
 * Decides where the program's files live by testing once, when the object is built by of(),
 * whether the program folder takes new files. The stored answer then steers configFolder and
 * dataFolder, and through them logFolder and iniFilePath. The free shorthands build a new object
 * on each call, so they repeat the test, while a ProgramFolders that is kept holds to its first
 * answer.
 */
#include "files/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "files/FileSystem.h"
#include "files/PathNames.h"

namespace velmarp {
namespace {

const QString kUserFolderName = QStringLiteral("VELMARP");

// mkpath also succeeds when the folder is already there, so repeated calls are harmless.
QString Ensured(const QString& folder) {
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

ProgramFolders::ProgramFolders(QString programFolder, QString executableName, QString userConfigFolder,
                               QString userDataFolder, bool programFolderWritable)
    : programFolder_(std::move(programFolder)),
      executableName_(std::move(executableName)),
      userConfigFolder_(std::move(userConfigFolder)),
      userDataFolder_(std::move(userDataFolder)),
      programFolderWritable_(programFolderWritable) {}

ProgramFolders ProgramFolders::current() {
    return of(QCoreApplication::applicationDirPath(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

ProgramFolders ProgramFolders::of(const QString& folder, const QString& executableName) {
    // The Generic locations carry no organization or application name, so kUserFolderName is the
    // one level added below them.
    return ProgramFolders(
        folder, executableName,
        AddBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) + kUserFolderName,
        AddBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + kUserFolderName,
        IsFolderWritable(folder));
}

QString ProgramFolders::configFolder() const {
    return programFolderWritable_ ? programFolder_ : Ensured(userConfigFolder_);
}

QString ProgramFolders::dataFolder() const {
    return programFolderWritable_ ? programFolder_ : Ensured(userDataFolder_);
}

QString ProgramFolders::logFolder() const { return dataFolder(); }

// Looks in the config folder first, so a user's own copy wins over the installed INI. The path
// returned may name a file that does not exist yet, when neither folder holds one.
QString ProgramFolders::iniFilePath() const {
    const QString name = IniFileName(executableName_);
    const QString folder = configFolder();
    const QString found = FindFileCaseInsensitive(folder, name);
    if (!found.isEmpty()) return found;
    const QString target = AddBackslash(folder) + name;
    if (!programFolderWritable_) {
        const QString installed = FindFileCaseInsensitive(programFolder_, name);
        if (!installed.isEmpty()) {
            // When the copy cannot be made, the installed file is used where it is, so its
            // settings can still be read.
            if (!QFile::copy(installed, target)) return installed;
            // QFile::copy carries the permissions over, so a read-only installed INI would give
            // the user a copy that cannot be written.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    return target;
}

QString IniFileName(const QString& executableName) {
    // Upper-casing comes first so that ".exe" in any case matches below: "_velmarp.exe" becomes
    // "_VELMARP.EXE", then "VELMARP.INI".
    QString name = executableName.toUpper();
    if (name.startsWith(QLatin1Char('_'))) name.remove(0, 1);
    if (name.endsWith(QLatin1String(".EXE"))) name.chop(4);
    return name + QStringLiteral(".INI");
}

bool IsFolderWritable(const QString& folder) {
    // Creating a real file tests the effective rights, read-only mounts included; the probe is
    // deleted when it goes out of scope.
    QTemporaryFile probe(AddBackslash(folder) + QStringLiteral(".write-test-XXXXXX"));
    return probe.open();
}

QString ProgramFolder() { return ProgramFolders::current().programFolder(); }
QString IniFilePath() { return ProgramFolders::current().iniFilePath(); }
QString DataFolder() { return ProgramFolders::current().dataFolder(); }
QString LogFolder() { return ProgramFolders::current().logFolder(); }

QString UserDocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir().mkpath(documents) ? documents : QDir::homePath();
}

}  // namespace velmarp
