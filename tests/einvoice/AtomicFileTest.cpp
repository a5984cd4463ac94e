#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AtomicFile.h"
#include "FtelErrors.h"

namespace velmarp::test {
namespace {

QStringList Entries(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

long ErrorOf(const QString& path) {
    try {
        WriteFileAtomically(path, "new");
    } catch (const AppError& e) {
        return e.number();
    }
    return 0;
}

TEST(AtomicFileTest, ReplacesTheTargetWholeAndLeavesNothingBeside) {
    QTemporaryDir dir;
    const QString target = dir.filePath("f.xml");
    WriteFileAtomically(target, "old");
    WriteFileAtomically(target, "new content");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new content");
    EXPECT_EQ(Entries(dir), QStringList{"f.xml"});
}

TEST(AtomicFileTest, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("occupato"));
    EXPECT_EQ(ErrorOf(dir.filePath("occupato")), ErrFileAccess);
    EXPECT_EQ(Entries(dir), QStringList{"occupato"});
    EXPECT_EQ(ErrorOf(dir.filePath("manca/f.xml")), ErrFolderNotFound);
}

TEST(AtomicFileTest, KeepingTheTargetRefusesAnExistingFileAndLeavesItWhole) {
    QTemporaryDir dir;
    const QString target = dir.filePath("f.xml");
    WriteFileAtomically(target, "first", ExistingTarget::Keep);
    long error = 0;
    try {
        WriteFileAtomically(target, "second", ExistingTarget::Keep);
    } catch (const AppError& e) {
        error = e.number();
    }
    EXPECT_EQ(error, ErrFileAlreadyExists);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "first");
    EXPECT_EQ(Entries(dir), QStringList{"f.xml"});
}

}  // namespace
}  // namespace velmarp::test
