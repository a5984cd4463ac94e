// The e-invoice folders of a company and the schema and stylesheet placed
// beside them: the shipped copies, or those fetched from a real HTTP server
// on the loopback interface.
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "FtelStylesheets.h"
#include "ShippedFatturaFiles.h"
#include "cFTEL.h"
#include "support/LocalServer.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sorting by name gives a fixed order, so the tests can compare the list with ElementsAre. A
// folder that does not exist also gives an empty list, and hidden files are left out.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that is missing or cannot be opened gives the same empty array as an empty file, so a
// comparison with non-empty bytes also proves that the file is there.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so a second call on the same path replaces the content; serve() relies on
// this to change what the server hands out. A failed ASSERT_TRUE leaves only this helper: the
// calling test is marked as failed but goes on.
void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class FtelFoldersTest : public ::testing::Test {
protected:
    // One server process is shared by the whole suite. The folder has to be created first, because
    // its path is handed to the server as its root.
    static void SetUpTestSuite() {
        site_ = std::make_unique<QTemporaryDir>();
        server_ = std::make_unique<LocalServer>(QStringLiteral("http_server.py"), QStringList{"--root", site_->path()});
    }
    // Reverse of the set-up order, so that the served folder outlives the server object using it.
    static void TearDownTestSuite() {
        server_.reset();
        site_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(server_->started()) << server_->error().toStdString();
        // Both files are written again before each test, since the served folder is shared and
        // some tests overwrite its content with another version or with nothing.
        serve(kFtelSchemaFile, "<xs:schema/>");
        serve(kFtelStylesheetFile, "<xsl:stylesheet/>");
        savedTmp_ = qgetenv("TMPDIR");
        // On Unix Qt takes the temporary folder from TMPDIR, so from here on a temporary folder
        // made by the code under test lands inside tmp_, where it can be inspected. tmp_ itself
        // was created earlier, with the fixture, and is not affected.
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    }
    void TearDown() override { qputenv("TMPDIR", savedTmp_); }

    static void serve(const QString& name, const QByteArray& bytes) { Put(site_->filePath(name), bytes); }
    // The closing slash is needed because file names are joined straight onto this address. The
    // port is asked of the server at each call instead of being fixed.
    static QString baseUrl() { return QStringLiteral("http://127.0.0.1:%1/files/").arg(server_->port()); }

    QTemporaryDir base_;
    QTemporaryDir tmp_;
    NetHttpDownloader web_;

private:
    static std::unique_ptr<QTemporaryDir> site_;
    static std::unique_ptr<LocalServer> server_;
    QByteArray savedTmp_;
};

std::unique_ptr<QTemporaryDir> FtelFoldersTest::site_;
std::unique_ptr<LocalServer> FtelFoldersTest::server_;

TEST_F(FtelFoldersTest, WithoutParametersOnlyAPrivateTemporaryFolderGetsTheFiles) {
    // Another user's file under the stylesheet's name in the shared temporary
    // folder is neither used nor touched.
    Put(tmp_.filePath(kFtelStylesheetFile), "<xsl:stylesheet version='altrui'/>");
    // Declared outside the block because the path is still needed after ftel has been destroyed.
    QString folder;
    {
        cFTEL ftel(&web_, baseUrl());
        EXPECT_EQ(ftel.FoldersInit({}, base_.path()), 0);
        EXPECT_TRUE(ftel.FTELFolderOUT.isEmpty() && ftel.FTELFolderTMP.isEmpty() && ftel.FTELFolderIN.isEmpty() &&
                    ftel.FTELFolderRIC.isEmpty());
        folder = ftel.TempFolder();
        ASSERT_FALSE(folder.isEmpty());
        // cleanPath drops the trailing slash, without which absolutePath would return the folder
        // itself instead of its parent: "/t/abc/" gives "/t/abc", while "/t/abc" gives "/t".
        EXPECT_EQ(QFileInfo(QDir::cleanPath(folder)).absolutePath(), QFileInfo(tmp_.path()).absoluteFilePath());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The mask holds the group and other bits, so a folder open to its owner alone leaves
        // nothing after the AND. One extra bit, such as ReadGroup, would remain and fail the
        // comparison.
        EXPECT_EQ(QFile::permissions(folder) & others, QFileDevice::Permissions());
        EXPECT_THAT(FilesIn(folder), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile));
        EXPECT_EQ(ReadAll(folder + kFtelStylesheetFile), "<xsl:stylesheet/>");

        // A second set-up (a new work folder chosen) keeps the same folder.
        EXPECT_EQ(ftel.FoldersInit({}, base_.path()), 0);
        EXPECT_EQ(ftel.TempFolder(), folder);
    }
    // Leaving the block destroyed ftel, and its private folder must go with it. What remains in
    // tmp_ is the file put there at the start, with its own content.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_THAT(FilesIn(tmp_.path()), ElementsAre(kFtelStylesheetFile));
    EXPECT_EQ(ReadAll(tmp_.filePath(kFtelStylesheetFile)), "<xsl:stylesheet version='altrui'/>");
    EXPECT_THAT(QDir(base_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), IsEmpty());
}

TEST_F(FtelFoldersTest, FoldersAreCreatedAndTheWorkAndIncomingOnesGetTheFiles) {
    cFTEL ftel(&web_, baseUrl());
    const QString absoluteIn = base_.filePath("altrove/in/");
    // The parameters mix the accepted forms: relative paths with and without a closing slash, one
    // needing several new levels, and an absolute one. Relative paths are resolved against the
    // base folder and the stored result ends in a slash, so "ftel/out" becomes base + "ftel/out/".
    const FtelFolderParams params{"ftel/out", "ftel/lavoro/tmp", absoluteIn, "ftel/ric/"};
    EXPECT_EQ(ftel.FoldersInit(params, base_.path()), 0);
    EXPECT_EQ(ftel.FTELFolderOUT, base_.filePath("ftel/out/"));
    EXPECT_EQ(ftel.FTELFolderTMP, base_.filePath("ftel/lavoro/tmp/"));
    EXPECT_EQ(ftel.FTELFolderIN, absoluteIn);
    EXPECT_EQ(ftel.FTELFolderRIC, base_.filePath("ftel/ric/"));
    EXPECT_THAT(FilesIn(ftel.FTELFolderOUT), IsEmpty());
    EXPECT_THAT(FilesIn(ftel.FTELFolderRIC), IsEmpty());
    EXPECT_THAT(FilesIn(ftel.FTELFolderTMP), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile));
    EXPECT_THAT(FilesIn(ftel.FTELFolderIN), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile));
    EXPECT_EQ(ReadAll(ftel.FTELFolderTMP + kFtelStylesheetFile), "<xsl:stylesheet/>");

    // Files already in place are kept, not fetched again.
    serve(kFtelStylesheetFile, "<xsl:stylesheet version='2'/>");
    EXPECT_EQ(ftel.FoldersInit(params, base_.path()), 0);
    EXPECT_EQ(ReadAll(ftel.FTELFolderTMP + kFtelStylesheetFile), "<xsl:stylesheet/>");
}

TEST_F(FtelFoldersTest, AnErrorPageOrAnEmptyAnswerIsNeverSaved) {
    // The prefix turns each requested name into one that the server's folder does not hold, so
    // both requests fail and nothing may be written.
    PlaceStylesheets(tmp_.path(), web_, baseUrl() + "assente_");
    EXPECT_THAT(FilesIn(tmp_.path()), IsEmpty());
    // Only the schema is emptied; the stylesheet from SetUp is still served. One unusable answer
    // must therefore not stop the other file from being placed.
    serve(kFtelSchemaFile, "");
    PlaceStylesheets(tmp_.path(), web_, baseUrl());
    EXPECT_THAT(FilesIn(tmp_.path()), ElementsAre(kFtelStylesheetFile));
    // The body is not empty here, so it is the false flag alone that makes the answer unusable.
    EXPECT_FALSE(IsUsableDownload({false, "<html>Not found</html>"}));
}

TEST_F(FtelFoldersTest, AFolderThatCannotBeCreatedIsReportedAndTheOthersStillHandled) {
    // A plain file stands where the parent folder of "file/out" would have to be, so creating that
    // folder must fail whatever the rights of the user running the test.
    Put(base_.filePath("file"), "");
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    cFTEL ftel(&web_, baseUrl());
    // The first folder fails, yet the second is still created and filled. The two empty parameters
    // raise no message, which is why exactly one prompt is expected.
    EXPECT_EQ(ftel.FoldersInit({"file/out", "tmp", "", ""}, base_.path()), 75);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Inizializzazione cartelle fattura elettronica");
    EXPECT_EQ(prompter.asked()[0].text, "Impossibile creare la cartella " + base_.filePath("file/out/"));
    EXPECT_THAT(FilesIn(ftel.FTELFolderTMP), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile));
}

TEST_F(FtelFoldersTest, WithoutAnAddressTheShippedFilesArePlacedAndAnExistingOneKept) {
    cFTEL ftel;
    const FtelFolderParams params{"out", "tmp", "in", "ric"};
    // The incoming folder is prepared with a stylesheet but no schema. The decision is thus taken
    // file by file: the missing schema is added beside the existing stylesheet, which keeps its
    // bytes.
    ASSERT_TRUE(QDir(base_.path()).mkpath("in"));
    Put(base_.filePath("in/") + kFtelStylesheetFile, "<xsl:stylesheet version='mia'/>");
    EXPECT_EQ(ftel.FoldersInit(params, base_.path()), 0);
    for (const QString& folder : {ftel.FTELFolderTMP, ftel.FTELFolderIN, ftel.TempFolder()})
        EXPECT_THAT(FilesIn(folder), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile)) << folder.toStdString();
    EXPECT_THAT(FilesIn(ftel.FTELFolderOUT), IsEmpty());
    EXPECT_THAT(FilesIn(ftel.FTELFolderRIC), IsEmpty());
    EXPECT_EQ(ReadAll(ftel.FTELFolderTMP + kFtelSchemaFile), ShippedSchemaBytes());
    EXPECT_EQ(ReadAll(ftel.TempFolder() + kFtelStylesheetFile), ShippedStylesheetBytes());
    EXPECT_EQ(ReadAll(ftel.FTELFolderIN + kFtelStylesheetFile), "<xsl:stylesheet version='mia'/>");
    EXPECT_EQ(ReadAll(ftel.FTELFolderIN + kFtelSchemaFile), ShippedSchemaBytes());
}

TEST(FtelModeTest, ChannelPairsNameTheMode) {
    // The sending channel comes first in the text: 2 and 1 give "Client/API", 1 and 2 give
    // "API/Client". Equal pairs can have a name of their own, as 0 and 0 do, and a pair without a
    // name, such as 0 and 2, comes out as its two numbers.
    struct Row {
        int send, recv;
        const char* text;
    } rows[] = {{0, 0, "Manuale"}, {1, 1, "API/API"}, {2, 1, "Client/API"},
                {1, 2, "API/Client"}, {2, 2, "Client"}, {0, 2, "0/2"}};
    for (const Row& r : rows) {
        cFTEL ftel;
        ftel.SendVia = r.send;
        ftel.RecvVia = r.recv;
        EXPECT_EQ(ftel.Mode(), r.text);
    }
}

}  // namespace
}  // namespace velmarp::test
