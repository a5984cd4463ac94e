/*
 * Checks where the program keeps its INI, data and logs, using temporary folders as the program
 * folder and the user's home. The last constructor argument tells ProgramFolders whether the
 * program folder is writable, so both layouts are tested without touching real permissions. With
 * true everything stays beside the program; with false the two user folders are used, and the INI
 * there starts as a copy of the one in the program folder.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FileTestHelpers.h"
#include "files/FileSystem.h"
#include "files/ProgramFolders.h"

using namespace velmarp;
using velmarp::test::ReadBytes;
using velmarp::test::WriteBytes;

TEST(ProgramFolders, IniFileNameFromTheExecutable) {
    EXPECT_EQ(IniFileName(QStringLiteral("velmarp")), QStringLiteral("VELMARP.INI"));
    EXPECT_EQ(IniFileName(QStringLiteral("_velmarp")), QStringLiteral("VELMARP.INI"));
    EXPECT_EQ(IniFileName(QStringLiteral("Velmarp.exe")), QStringLiteral("VELMARP.INI"));
    // Only ".exe" and a leading underscore are dropped. Another suffix stays in the name, so
    // "velmarp.upd" gets an INI of its own.
    EXPECT_EQ(IniFileName(QStringLiteral("velmarp.upd")), QStringLiteral("VELMARP.UPD.INI"));
}

TEST(ProgramFolders, WritableProgramFolderHoldsEverything) {
    QTemporaryDir program, home;
    const ProgramFolders folders(program.path(), QStringLiteral("velmarp"), home.filePath(QStringLiteral("config")),
                                 home.filePath(QStringLiteral("data")), true);
    EXPECT_EQ(folders.iniFilePath(), program.path() + QStringLiteral("/VELMARP.INI"));
    WriteBytes(program.filePath(QStringLiteral("Velmarp.ini")), "[GENERALE]\n");
    // The file on disk is spelled unlike the default name. Its own spelling must be returned, or
    // on a case-sensitive file system a second INI would appear beside it.
    EXPECT_EQ(folders.iniFilePath(), program.path() + QStringLiteral("/Velmarp.ini"));
    EXPECT_EQ(folders.dataFolder(), program.path());
    EXPECT_EQ(folders.logFolder(), program.path());
    // Asking for the paths must not create user folders that this layout does not use.
    EXPECT_FALSE(FolderExists(home.filePath(QStringLiteral("config"))));
}

TEST(ProgramFolders, ReadOnlyProgramFolderFallsBackToTheUserFolders) {
    QTemporaryDir program, home;
    WriteBytes(program.filePath(QStringLiteral("velmarp.ini")), "[GENERALE]\nLISTA=119\n");
    const QString config = home.filePath(QStringLiteral("config/VELMARP"));
    const QString data = home.filePath(QStringLiteral("data/VELMARP"));
    const ProgramFolders folders(program.path(), QStringLiteral("velmarp"), config, data, false);

    // The installed INI is copied to the user's folder the first time...
    const QString ini = folders.iniFilePath();
    EXPECT_EQ(ini, config + QStringLiteral("/VELMARP.INI"));
    EXPECT_EQ(ReadBytes(ini), QByteArray("[GENERALE]\nLISTA=119\n"));
    // ...and the user's copy is used from then on.
    WriteBytes(ini, "[GENERALE]\nLISTA=120\n");
    // A second call must not copy again, or LISTA=120 would go back to 119.
    EXPECT_EQ(folders.iniFilePath(), ini);
    EXPECT_EQ(ReadBytes(ini), QByteArray("[GENERALE]\nLISTA=120\n"));

    EXPECT_EQ(folders.dataFolder(), data);
    // The folder exists once its path has been given, so a caller can write there at once.
    EXPECT_TRUE(FolderExists(data));
    EXPECT_EQ(folders.logFolder(), data);
}

TEST(ProgramFolders, WritabilityIsProbedByCreatingAFile) {
    QTemporaryDir dir;
    EXPECT_TRUE(IsFolderWritable(dir.path()));
    EXPECT_FALSE(IsFolderWritable(dir.filePath(QStringLiteral("manca"))));
    EXPECT_TRUE(ListFiles(dir.filePath(QStringLiteral("*"))).isEmpty());  // the probe leaves nothing behind
    EXPECT_FALSE(ProgramFolder().isEmpty());
}
