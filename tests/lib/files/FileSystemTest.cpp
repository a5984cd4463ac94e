/*
 * Exercises the file system functions on real files in a QTemporaryDir, which each test creates
 * for itself and which is removed with its contents when the test ends. Missing files and folders
 * show up in plain return values, while a bad name or a blocked path arrives as a FileError whose
 * number is checked.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "FileTestHelpers.h"
#include "files/FileError.h"
#include "files/FileSystem.h"

using namespace velmarp;
using velmarp::test::WriteBytes;

namespace {

// Turns an expected throw into a value EXPECT_EQ can compare. 0 means nothing was thrown; an
// exception of another type passes through and fails the test.
long FileErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(FileSystem, ExistenceTests) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    WriteBytes(file, "x");
    const QString missing = dir.filePath(QStringLiteral("none"));

    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_TRUE(FolderExists(dir.path() + QStringLiteral("/")));
    EXPECT_FALSE(FolderExists(file));  // a plain file is not a folder
    EXPECT_FALSE(FolderExists(missing));
    EXPECT_FALSE(FolderExists(QString()));

    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(PathExists(dir.path()));
    EXPECT_FALSE(PathExists(missing));
    // A NUL inside a path would end it early for the system calls and make it look like the
    // existing folder, so an error is expected instead of an answer.
    EXPECT_EQ(FileErrorNumberOf([&] { PathExists(dir.path() + QChar(u'\0')); }), ErrBadFileName);

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(missing));
}

TEST(FileSystem, ListFilesIsSortedByNameAndIgnoresCase) {
    QTemporaryDir dir;
    for (const char* name : {"b.RPT", "a.rpt", "C.rpt", ".nascosto.rpt", "x.txt", "senza"})
        WriteBytes(dir.filePath(QString::fromUtf8(name)), "x");
    // A folder whose name fits the pattern must stay out of the list.
    QDir(dir.path()).mkdir(QStringLiteral("cartella.rpt"));

    // By character code C.rpt would come before a.rpt; ignoring case it comes last.
    EXPECT_EQ(ListFiles(dir.filePath(QStringLiteral("*.rpt"))),
              QStringList({".nascosto.rpt", "a.rpt", "b.RPT", "C.rpt"}));
    // This pattern takes in names without a dot too, hence senza.
    EXPECT_EQ(ListFiles(dir.filePath(QStringLiteral("*.*"))),
              QStringList({".nascosto.rpt", "a.rpt", "b.RPT", "C.rpt", "senza", "x.txt"}));
    EXPECT_EQ(ListFiles(dir.filePath(QStringLiteral("?.txt"))), QStringList({"x.txt"}));
    EXPECT_TRUE(ListFiles(dir.filePath(QStringLiteral("*.pdf"))).isEmpty());
    EXPECT_TRUE(ListFiles(dir.filePath(QStringLiteral("manca/*.rpt"))).isEmpty());
}

TEST(FileSystem, MakePathCreatesEveryMissingFolder) {
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("Uno/Due/Tre"));
    MakePath(deep);
    EXPECT_TRUE(FolderExists(deep));
    MakePath(deep + QStringLiteral("/"));  // existing: nothing to do
    MakePath(QString());

    WriteBytes(dir.filePath(QStringLiteral("file")), "x");
    EXPECT_EQ(FileErrorNumberOf([&] { MakePath(dir.filePath(QStringLiteral("file/sotto"))); }), ErrPathFileAccess);
}

TEST(FileSystem, FindFileCaseInsensitive) {
    QTemporaryDir dir;
    WriteBytes(dir.filePath(QStringLiteral("Velmarp.ini")), "x");
    WriteBytes(dir.filePath(QStringLiteral("Fattura.RPT")), "x");
    // On a file system that ignores case this would overwrite Fattura.RPT, so the test needs one
    // that keeps both.
    WriteBytes(dir.filePath(QStringLiteral("fattura.rpt")), "x");

    EXPECT_EQ(FindFileCaseInsensitive(dir.path(), QStringLiteral("VELMARP.INI")),
              dir.path() + QStringLiteral("/Velmarp.ini"));
    EXPECT_EQ(FindFileCaseInsensitive(dir.path(), QStringLiteral("fattura.rpt")),
              dir.path() + QStringLiteral("/fattura.rpt"));  // the exact spelling wins
    // Neither file is spelled this way; the expected one comes first by character code, F before
    // f.
    EXPECT_EQ(FindFileCaseInsensitive(dir.path(), QStringLiteral("FATTURA.rpt")),
              dir.path() + QStringLiteral("/Fattura.RPT"));
    EXPECT_EQ(FindFileCaseInsensitive(dir.path(), QStringLiteral("manca.rpt")), QString());
    EXPECT_TRUE(GetTempDir().endsWith(QLatin1Char('/')));
}
