/*
 * Starts real programs and opens files through the desktop, comparing the result codes. The
 * ShellAndWait tests rely on Unix commands such as sh, touch and sleep. The ShellOpen test
 * registers UrlRecorder with QDesktopServices in place of the desktop, so that nothing really
 * opens and the requested addresses can be read afterwards.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>

#include "FileTestHelpers.h"
#include "files/FileError.h"
#include "files/PathNames.h"
#include "files/Shell.h"

using namespace velmarp;
using velmarp::test::ReadBytes;
using velmarp::test::WriteBytes;

namespace {

// Stands in for the desktop: records what it was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by the text "open", so it must stay a slot with this name and a
    // single QUrl parameter.
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

TEST(ShellAndWait, AnswersWhenTheProgramEnds) {
    EXPECT_EQ(ShellAndWait(QStringLiteral("true"), {}, 10), ShellWaitEnded);
    // A limit of -1 does not expire at once: the call lasts through the 0.2 second pause and
    // reports the end.
    EXPECT_EQ(ShellAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2")}, -1),
              ShellWaitEnded);
}

TEST(ShellAndWait, PassesArgumentsLiterallyWithoutAShell) {
    QTemporaryDir dir;
    // A shell would split this name at the blanks and the semicolon and run a second touch,
    // leaving velmarp-shell-probe in the working folder. Passed literally, it is one odd file
    // name.
    const QString odd = dir.filePath(QStringLiteral("a b; touch velmarp-shell-probe $HOME `id` *"));
    EXPECT_EQ(ShellAndWait(QStringLiteral("touch"), {odd}, 10), ShellWaitEnded);
    EXPECT_TRUE(QFileInfo::exists(odd));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({FileNameOf(odd)}));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("velmarp-shell-probe")));
}

TEST(ShellAndWait, ProgramsThatCannotStart) {
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("script.sh"));
    WriteBytes(notExecutable, "#!/bin/sh\n");
    // A program that is not there gives base + 53, whether named by path or by name alone; one
    // that is there without execute permission gives base + 70.
    EXPECT_EQ(ShellAndWait(dir.filePath(QStringLiteral("manca")), {}, 1), ShellStartErrorBase + 53);
    EXPECT_EQ(ShellAndWait(QStringLiteral("velmarp-programma-che-non-esiste"), {}, 1), ShellStartErrorBase + 53);
    EXPECT_EQ(ShellAndWait(notExecutable, {}, 1), ShellStartErrorBase + 70);
    // 53 is hexadecimal 35, so the base is 0x80040000. As an int the code is negative.
    EXPECT_EQ(ShellStartErrorBase + 53, int(0x80040035));
}

TEST(ShellAndWait, TimeOutLeavesTheProgramRunning) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // After the command text, sh takes "sh" as $0 and the file as $1. exec puts sleep in the place
    // of the shell, so the number written is that of the program still running when the 1 second
    // limit ends.
    const int result = ShellAndWait(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$1\"; exec sleep 30"),
                                     QStringLiteral("sh"), pidFile},
                                    1);
    EXPECT_EQ(result, ShellWaitTimedOut);
    const pid_t pid = pid_t(ReadBytes(pidFile).trimmed().toLongLong());
    // An empty file reads as 0, and kill with 0 signals the whole process group, the test
    // included. The test must stop here before SIGKILL is sent.
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only tells whether the process exists.
    EXPECT_EQ(kill(pid, 0), 0) << "the program was stopped";
    kill(pid, SIGKILL);
}

TEST(ShellOpen, OpensFilesAndAddressesThroughTheDesktop) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Fattura 1.pdf"));
    WriteBytes(file, "%PDF");
    UrlRecorder desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");

    EXPECT_EQ(ShellOpen(file), ShellOpenDone);
    EXPECT_EQ(ShellOpen(QStringLiteral("https://example.org/velmarp.upd.2.exe")), ShellOpenDone);
    EXPECT_EQ(ShellOpen(dir.filePath(QStringLiteral("manca.pdf"))), ShellOpenFileNotFound);
    // Handlers hold for the whole process. They are removed before the ASSERT below, which could
    // leave the test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    // Three calls, two addresses: the missing file is answered without reaching the desktop.
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(desktop.opened[1].toString(), QStringLiteral("https://example.org/velmarp.upd.2.exe"));
}

#include "ShellTest.moc"
