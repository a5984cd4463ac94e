/*
 * Exercises the log on two levels: the rotating file written to directly, and the message handler
 * that turns Qt's logging calls into lines of such a file. The handler is one for the process, so
 * a test installs it, logs, removes it and then reads the files. Sizes are set small to make
 * rotation happen after a few lines.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/LogCategories.h"
#include "app/LogFile.h"
#include "app/RotatingLogFile.h"

namespace velmarp {
namespace {

// A file that can't be opened reads as empty, so a missing log shows up as a failed comparison in
// the caller.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RotatingLogFile, KeepsTheNewestLinesInABoundedNumberOfFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath("velmarp.log");
    // 100 bytes a file and three files in all: the current one, .1 and .2, with higher numbers
    // being older.
    RotatingLogFile log(path, 100, 3);
    // Ten lines of 30 bytes, three to a file: 0-2 | 3-5 | 6-8 | 9, the first file gone.
    for (int i = 0; i < 10; ++i) {
        QByteArray line = QByteArray("riga ") + QByteArray::number(i);
        // 29 characters and the newline make 30 bytes; three lines are 90, and a fourth would
        // bring the file to 120, over the limit.
        line = line.leftJustified(29, '.') + '\n';
        ASSERT_TRUE(log.write(line));
    }
    EXPECT_FALSE(QFile::exists(path + ".3"));
    const QByteArray oldest = ReadAll(path + ".2"), middle = ReadAll(path + ".1"), current = ReadAll(path);
    for (const QByteArray* file : {&oldest, &middle, &current}) EXPECT_LE(file->size(), 100);
    EXPECT_TRUE(oldest.startsWith("riga 3."));
    EXPECT_TRUE(middle.startsWith("riga 6."));
    EXPECT_TRUE(current.startsWith("riga 9."));
    EXPECT_EQ(oldest.count('\n') + middle.count('\n') + current.count('\n'), 7);
}

TEST(RotatingLogFile, ALineLongerThanTheLimitStillGetsWritten) {
    QTemporaryDir dir;
    RotatingLogFile log(dir.filePath("a.log"), 10, 2);
    ASSERT_TRUE(log.write("breve\n"));
    // Longer than the limit even alone, so it can't be refused for size; the file is rotated first
    // and the line then goes whole into an empty one.
    ASSERT_TRUE(log.write("una riga molto più lunga del limite\n"));
    EXPECT_EQ(ReadAll(dir.filePath("a.log.1")), "breve\n");
    EXPECT_EQ(ReadAll(dir.filePath("a.log")), "una riga molto più lunga del limite\n");
}

TEST(LogFile, WarningsAndErrorsOfEveryCategoryReachTheFileDebugDoesNot) {
    QTemporaryDir dir;
    // The log folder doesn't exist yet in the temporary directory, so installing has to create it.
    // The lines logged here come to less than 400 bytes, so rotation takes none away.
    ASSERT_TRUE(InstallLogFile({dir.filePath("log"), "prova.log", 400, 2}));
    EXPECT_EQ(LogFilePath(), QDir(dir.filePath("log")).filePath("prova.log"));
    qCDebug(lcDb) << "non registrato";
    qCWarning(lcDb) << "tabella bloccata";
    qCCritical(lcNet).noquote() << "server non raggiungibile\nseconda riga";
    qWarning("senza categoria");
    RemoveLogFile();
    qCWarning(lcDb) << "dopo la rimozione";

    const QString text = QString::fromUtf8(ReadAll(dir.filePath("log/prova.log")));
    EXPECT_FALSE(text.contains("non registrato"));
    EXPECT_FALSE(text.contains("dopo la rimozione"));
    EXPECT_TRUE(text.contains(QRegularExpression(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} WARNING velmarp\.db: tabella bloccata\n)")));
    // The second line of a message starts with a tab, which tells it from the start of a new
    // entry.
    EXPECT_TRUE(text.contains("ERROR velmarp.net: server non raggiungibile\n\tseconda riga\n"));
    EXPECT_TRUE(text.contains("WARNING default: senza categoria\n"));
    EXPECT_EQ(LogFilePath(), QString());
}

TEST(LogFile, RotatesThroughTheHandler) {
    QTemporaryDir dir;
    ASSERT_TRUE(InstallLogFile({dir.path(), "velmarp.log", 200, 3}));
    // Enough lines to pass 200 bytes more than twice, so the files shift up to .2 and the oldest
    // lines are dropped.
    for (int i = 0; i < 12; ++i) qCWarning(lcLib, "avviso numero %d", i);
    RemoveLogFile();
    EXPECT_TRUE(QFile::exists(dir.filePath("velmarp.log.2")));
    EXPECT_FALSE(QFile::exists(dir.filePath("velmarp.log.3")));
    EXPECT_TRUE(ReadAll(dir.filePath("velmarp.log")).contains("avviso numero 11\n"));
    for (const char* name : {"velmarp.log", "velmarp.log.1", "velmarp.log.2"})
        EXPECT_LE(ReadAll(dir.filePath(name)).size(), 200);
}

}  // namespace
}  // namespace velmarp
