/*
 * Runs ShellCopyFiles on real files in a temporary folder and looks at what is left on disk. The
 * third argument lets it replace an existing target and the fourth turns the copy into a move. The
 * result is 0 or a file error number, so failures are compared as values and not caught as
 * exceptions.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "FileTestHelpers.h"
#include "files/FileError.h"
#include "files/ShellCopy.h"

using namespace velmarp;
using velmarp::test::ReadBytes;
using velmarp::test::WriteBytes;

TEST(ShellCopyFiles, CopiesIntoNewFoldersAndIntoExistingOnes) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("ditta.db"));
    WriteBytes(source, "dati");
    // The execute permission is set only to show, on the target, that permissions travel with the
    // content.
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Neither Nuova nor Ditta2 exists yet: the missing parent folders are made on the way.
    const QString target = dir.filePath(QStringLiteral("Nuova/Ditta2/ditta2.db"));
    EXPECT_EQ(ShellCopyFiles(source, target, true, false), 0);
    EXPECT_EQ(ReadBytes(target), QByteArray("dati"));
    EXPECT_TRUE(QFile::permissions(target) & QFile::ExeOwner);

    // The target is now an existing folder, so the file goes inside it under its own name,
    // ditta.db.
    EXPECT_EQ(ShellCopyFiles(source, dir.filePath(QStringLiteral("Nuova")), true, false), 0);
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("Nuova/ditta.db"))), QByteArray("dati"));
    EXPECT_EQ(ReadBytes(source), QByteArray("dati"));
}

TEST(ShellCopyFiles, CollisionRenamesUnlessOverwriting) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("ditta.db"));
    const QString backup = dir.filePath(QStringLiteral("ditta.240105_103000.bkp"));
    WriteBytes(source, "nuovo");
    WriteBytes(backup, "vecchio");

    EXPECT_EQ(ShellCopyFiles(source, backup, false, false), 0);
    // The name with " - Copia" is taken by the first call, so this one counts on from 2. The
    // addition goes before the last extension only, which keeps the time stamp in one piece.
    EXPECT_EQ(ShellCopyFiles(source, backup, false, false), 0);
    EXPECT_EQ(ReadBytes(backup), QByteArray("vecchio"));
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("ditta.240105_103000 - Copia.bkp"))), QByteArray("nuovo"));
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("ditta.240105_103000 - Copia (2).bkp"))), QByteArray("nuovo"));

    EXPECT_EQ(ShellCopyFiles(source, backup, true, false), 0);
    EXPECT_EQ(ReadBytes(backup), QByteArray("nuovo"));
}

TEST(ShellCopyFiles, MovesAndReportsFailures) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    WriteBytes(source, "a");
    const QString target = dir.filePath(QStringLiteral("sotto/b.txt"));
    EXPECT_EQ(ShellCopyFiles(source, target, false, true), 0);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(ReadBytes(target), QByteArray("a"));

    // The move above took the source away, so the copy has nothing to read.
    EXPECT_EQ(ShellCopyFiles(source, target, true, false), ErrFileNotFound);
    // A plain file stands where the target needs a folder, so no path can be made through it.
    WriteBytes(dir.filePath(QStringLiteral("file")), "x");
    EXPECT_EQ(ShellCopyFiles(target, dir.filePath(QStringLiteral("file/c.txt")), true, false), ErrPathNotFound);
}
