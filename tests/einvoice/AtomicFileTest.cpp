/*
 * Runs WriteFileAtomically in throwaway folders and checks the target's content, the error number
 * and the folder listing, where a leftover temporary file would show as an extra name. Failures
 * arrive as AppError and are compared by number. The parameterised fixture repeats the Keep case
 * with the link call replaced through SetHardLink, and puts the former one back afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "AtomicFile.h"
#include "FtelErrors.h"

namespace velmarp::test {
namespace {

// Hidden entries are listed too, so a leftover with a dot name cannot escape the comparison.
QStringList Entries(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns 0 when nothing is thrown, so an unexpected success fails the comparison with an error
// constant.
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
    // A folder occupies the target name, so the file cannot take its place and the folder must
    // survive.
    ASSERT_TRUE(QDir(dir.path()).mkdir("occupato"));
    EXPECT_EQ(ErrorOf(dir.filePath("occupato")), ErrFileAccess);
    EXPECT_EQ(Entries(dir), QStringList{"occupato"});
    EXPECT_EQ(ErrorOf(dir.filePath("manca/f.xml")), ErrFolderNotFound);
}

// A file system without hard links, answering as exFAT (EPERM) or a network
// mount (EOPNOTSUPP) does; null is the real link.
template <int Error>
int RefuseLink(const char*, const char*) {
    // Callers of a link function read errno after -1, so both are set.
    errno = Error;
    return -1;
}

class AtomicFileKeepTest : public ::testing::TestWithParam<HardLink> {
protected:
    void SetUp() override { previous_ = SetHardLink(GetParam()); }
    void TearDown() override { SetHardLink(previous_); }

private:
    HardLink previous_ = nullptr;
};

TEST_P(AtomicFileKeepTest, KeepingTheTargetWritesTheFileWholeAndRefusesAnExistingName) {
    QTemporaryDir dir;
    const QString target = dir.filePath("f.xml");
    const QByteArray content(100000, 'x');
    WriteFileAtomically(target, content, ExistingTarget::Keep);
    long error = 0;
    try {
        WriteFileAtomically(target, "second", ExistingTarget::Keep);
    } catch (const AppError& e) {
        error = e.number();
    }
    EXPECT_EQ(error, ErrFileAlreadyExists);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
    EXPECT_EQ(Entries(dir), QStringList{"f.xml"});
}

INSTANTIATE_TEST_SUITE_P(Links, AtomicFileKeepTest,
                         ::testing::Values(HardLink(nullptr), &RefuseLink<EPERM>, &RefuseLink<EOPNOTSUPP>));

}  // namespace
}  // namespace velmarp::test
