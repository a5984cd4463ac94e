/*
 * Drives InstallProgramFiles and the two functions that prepare its work, ReadSetupList and
 * ResolveDestination, over a temporary tree with a package folder and an installation folder side
 * by side. A test writes the source files, the files already installed and a setup.lst, runs the
 * install, then reads back contents, backups and log lines. Together the tests pin an
 * all-or-nothing rule: an entry that cannot be installed stops the run before the first installed
 * file is replaced.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ProgramFiles.h"
#include "files/TextFiles.h"

using namespace velmarp;
using namespace velmarp::updater;

namespace {

// A package folder with setup.lst and its files, and an installation beside it.
class ProgramFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        package_ = root_.filePath("pacchetto");
        installation_ = root_.filePath("velmarp");
        QDir().mkpath(package_);
        QDir().mkpath(installation_ + "/Reports");
    }
    // ASSERT_TRUE returns from this helper only, so a failed open marks the test as failed while
    // the calling test goes on to its next line.
    void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as a marker text and not as empty bytes, so a comparison
    // tells a missing file from an empty one.
    QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<mancante>");
    }
    // Entries bring their own number, as in "1=a.txt,...", so a test can leave a gap in the
    // numbering.
    void setupList(const QStringList& entries) {
        QByteArray text = "[FILES]\r\n";
        for (const QString& entry : entries) text += entry.toUtf8() + "\r\n";
        write(package_ + "/setup.lst", text);
    }
    // The installed version becomes the suffix of the backups: with 2.5.12 the old velmarp is kept
    // as velmarp.2.5.12.
    bool install(const QString& installedVersion = "2.5.12") {
        return InstallProgramFiles({package_, installation_, installedVersion, {}}, log());
    }
    // Each call builds a new object for the same folder and version, so install() and logLines()
    // meet in the same file on disk.
    UpgradeLog log() const { return UpgradeLog(root_.path(), "2.6.000"); }
    QStringList logLines() const {
        // Each log line ends in CR LF, so the split leaves an empty last piece, which is dropped.
        QStringList lines = ReadTextFile(log().path()).split("\r\n");
        lines.removeLast();
        return lines;
    }

    QTemporaryDir root_;
    QString package_;
    QString installation_;
};

}  // namespace

TEST(SetupListTest, DestinationsStayInsideTheInstallation) {
    struct Case {
        const char* destination;
        const char* expected;
    };
    // An accepted destination comes back with forward slashes and one slash at the end, whatever
    // the case of the variable's name. An empty result means refused: "$(apppath)\..\altro" starts
    // from a known variable but climbs out of the folder.
    const Case cases[] = {
        {"$(apppath)", "/opt/velmarp/"},
        {"$(APPPATH)\\", "/opt/velmarp/"},
        {"$(Reports)", "/opt/velmarp/Reports/"},
        {"$(apppath)\\Resources\\Layouts", "/opt/velmarp/Resources/Layouts/"},
        {"$(apppath)\\..\\altro", ""},
        {"/etc", ""},
        {"cartella", ""},
        {"$(winsyspath)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDestination(c.destination, "/opt/velmarp"), c.expected) << c.destination;
}

TEST_F(ProgramFilesTest, ListIsReadUpToItsFirstGapWithMissingFieldsAsEmpty) {
    // Number 3 is absent, so reading stops there and entry 4 is not returned. Entry 2 has spaces
    // round its destination, which are trimmed, and ends after the backup field, so its overwrite
    // counts as off.
    setupList({"1=a.txt,$(apppath),1,1,$(DLLSelfRegister)", "2=b.txt, $(reports) ,0", "4=c.txt,$(apppath),0,1"});
    const std::vector<SetupEntry> entries = ReadSetupList(package_ + "/setup.lst");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].file, "a.txt");
    EXPECT_TRUE(entries[0].backup);
    EXPECT_TRUE(entries[0].overwrite);
    EXPECT_EQ(entries[0].registerField, "$(DLLSelfRegister)");
    EXPECT_EQ(entries[1].destination, "$(reports)");
    EXPECT_FALSE(entries[1].backup);
    EXPECT_FALSE(entries[1].overwrite);
}

TEST_F(ProgramFilesTest, FilesAreInstalledWithBackupsKeptOnceAndOverwriteHonoured) {
    write(package_ + "/velmarp", "nuovo programma");
    // The installed file has to be executable below. The old one is written without that
    // permission, so a pass cannot be a leftover of it.
    QFile(package_ + "/velmarp").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(package_ + "/doc.fat.rpt", "nuovo modello");
    write(package_ + "/clienti.rpt", "modello personale?");
    write(installation_ + "/velmarp", "vecchio programma");
    write(installation_ + "/Reports/clienti.rpt", "modello dell'ufficio");
    // The two fields after the destination are backup and overwrite. Entry 1 asks for both and
    // entry 2 overwrites without a backup. Entry 3 must not overwrite and finds a file in place,
    // so that file stays and gets no log line.
    setupList({"1=velmarp,$(apppath),1,1", "2=doc.fat.rpt,$(REPORTS),0,1", "3=clienti.rpt,$(reports),0,0",
               "4=regsvr.dll,$(winsyspath),0,1,$(DLLSelfRegister)"});
    write(package_ + "/regsvr.dll", "x");

    EXPECT_TRUE(install());
    EXPECT_EQ(read(installation_ + "/velmarp"), "nuovo programma");
    EXPECT_TRUE(QFileInfo(installation_ + "/velmarp").isExecutable());
    EXPECT_EQ(read(installation_ + "/velmarp.2.5.12"), "vecchio programma");
    EXPECT_EQ(read(installation_ + "/Reports/doc.fat.rpt"), "nuovo modello");
    EXPECT_EQ(read(installation_ + "/Reports/clienti.rpt"), "modello dell'ufficio");
    // The system folder entry is fourth in the list but first in the log, and it does not make
    // install() return false.
    EXPECT_EQ(logLines(), (QStringList{"Aggiornamento file regsvr.dll non eseguito: la cartella di sistema non è gestita",
                                       "Aggiornamento file velmarp eseguito con successo",
                                       "Aggiornamento file doc.fat.rpt eseguito con successo"}));

    // A second run of the same version keeps the first backup.
    write(package_ + "/velmarp", "programma corretto");
    EXPECT_TRUE(install());
    EXPECT_EQ(read(installation_ + "/velmarp.2.5.12"), "vecchio programma");
    EXPECT_EQ(read(installation_ + "/velmarp"), "programma corretto");
    EXPECT_TRUE(QDir(installation_).entryList({"*.velmarp-nuovo"}, QDir::Files).isEmpty());
}

// One entry that cannot be installed leaves every installed file as it was.
TEST_F(ProgramFilesTest, AnyFailureBeforeTheSwitchChangesNothing) {
    // The failing entry comes third, after two good ones: an installer that replaced files while
    // reading the list would already have changed both.
    const struct {
        const char* entry;
        const char* line;
    } failures[] = {
        {"3=manca.rpt,$(reports),0,1", "Aggiornamento file manca.rpt FALLITO!!  File sorgente non trovato!"},
        {"3=fuori.txt,$(apppath)\\..,0,1",
         "Aggiornamento file fuori.txt FALLITO!!  Destinazione esterna all'installazione: $(apppath)\\.."},
    };
    for (const auto& failure : failures) {
        // Both rounds share one tree and the log is appended to, so without this the second round
        // would also read the lines of the first.
        QFile::remove(log().path());
        write(package_ + "/velmarp", "nuovo programma");
        write(package_ + "/doc.fat.rpt", "nuovo modello");
        write(package_ + "/fuori.txt", "x");
        write(installation_ + "/velmarp", "vecchio programma");
        write(installation_ + "/Reports/doc.fat.rpt", "vecchio modello");
        setupList({"1=velmarp,$(apppath),1,1", "2=doc.fat.rpt,$(reports),0,1", failure.entry});

        EXPECT_FALSE(install());
        EXPECT_EQ(read(installation_ + "/velmarp"), "vecchio programma");
        EXPECT_EQ(read(installation_ + "/Reports/doc.fat.rpt"), "vecchio modello");
        // Entry 1 asks for a backup, but not even that is made when a later entry fails.
        EXPECT_FALSE(QFileInfo::exists(installation_ + "/velmarp.2.5.12"));
        EXPECT_FALSE(QFileInfo::exists(root_.path() + "/fuori.txt"));
        EXPECT_TRUE(QDir(installation_).entryList({"*.velmarp-nuovo"}, QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(installation_ + "/Reports").entryList({"*.velmarp-nuovo"}, QDir::Files).isEmpty());
        EXPECT_EQ(logLines(), (QStringList{failure.line, "Nessun file di programma aggiornato."}));
    }
}

TEST_F(ProgramFilesTest, AMissingListIsLoggedAndNothingHappens) {
    // No test file was written to the package folder, so there is no setup.lst. That counts as
    // nothing to install and not as a failure.
    EXPECT_TRUE(install());
    EXPECT_EQ(logLines(), QStringList{"Attenzione: file setup.lst non trovato!"});
}

// The program running from the installed file keeps running while the file
// is replaced under it.
TEST_F(ProgramFilesTest, ARunningProgramKeepsRunningWhileReplaced) {
    // A real executable (a copy of cat), mapped by the kernel once started.
    ASSERT_TRUE(QFile::copy("/bin/cat", installation_ + "/velmarp"));
    QProcess running;
    // Without arguments cat copies its input to its output until the input closes, so it stays
    // alive across the install and can answer afterwards.
    running.start(installation_ + "/velmarp", {});
    ASSERT_TRUE(running.waitForStarted());
    // The new program is a script with an output of its own, which shows at the end that the path
    // now leads to the new file.
    write(package_ + "/velmarp", "#!/bin/sh\necho nuovo\n");
    QFile(package_ + "/velmarp").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setupList({"1=velmarp,$(apppath),0,1"});

    EXPECT_TRUE(install());
    // Linux refuses to write into an executable that is running, while a new file renamed over the
    // path leaves the old contents to the process that holds them. The old process must therefore
    // still echo its input.
    running.write("ancora vivo\n");
    running.closeWriteChannel();
    ASSERT_TRUE(running.waitForFinished());
    EXPECT_EQ(running.readAllStandardOutput(), "ancora vivo\n");
    QProcess replaced;
    replaced.start(installation_ + "/velmarp", {});
    ASSERT_TRUE(replaced.waitForFinished());
    EXPECT_EQ(replaced.readAllStandardOutput(), "nuovo\n");
}
