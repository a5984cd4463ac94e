// The e-invoice folders of a company and the schema and stylesheet placed
// beside them.
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "FtelStylesheets.h"
#include "cFTEL.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const QString kBase = QStringLiteral("http://fatturapa.example/fogli/");

// Answers each URL from a table; an unknown URL is a 404 page.
class TableDownloader : public HttpDownloader {
public:
    std::map<QString, HttpDownload> answers;
    std::vector<QString> asked;
    HttpDownload get(const QString& url) override {
        asked.push_back(url);
        const auto it = answers.find(url);
        return it != answers.end() ? it->second : HttpDownload{true, 404, "<html>Not found</html>"};
    }
    void serveBoth() {
        answers[kBase + kFtelSchemaFile] = {true, 200, "<xs:schema/>"};
        answers[kBase + kFtelStylesheetFile] = {true, 200, "<xsl:stylesheet/>"};
    }
};

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

class FtelFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    }
    void TearDown() override { qputenv("TMPDIR", savedTmp_); }

    QTemporaryDir base_;
    QTemporaryDir tmp_;
    TableDownloader web_;

private:
    QByteArray savedTmp_;
};

TEST_F(FtelFoldersTest, WithoutParametersOnlyTheTemporaryFolderGetsTheFiles) {
    web_.serveBoth();
    cFTEL ftel(&web_, kBase);
    EXPECT_EQ(ftel.FoldersInit({}, base_.path()), 0);
    EXPECT_TRUE(ftel.FTELFolderOUT.isEmpty() && ftel.FTELFolderTMP.isEmpty() && ftel.FTELFolderIN.isEmpty() &&
                ftel.FTELFolderRIC.isEmpty());
    EXPECT_THAT(FilesIn(tmp_.path()), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile));
    EXPECT_THAT(QDir(base_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), IsEmpty());
}

TEST_F(FtelFoldersTest, FoldersAreCreatedAndTheWorkAndIncomingOnesGetTheFiles) {
    web_.serveBoth();
    cFTEL ftel(&web_, kBase);
    const QString absoluteIn = base_.filePath("altrove/in/");
    EXPECT_EQ(ftel.FoldersInit({"ftel/out", "ftel/lavoro/tmp", absoluteIn, "ftel/ric/"}, base_.path()), 0);
    EXPECT_EQ(ftel.FTELFolderOUT, base_.filePath("ftel/out/"));
    EXPECT_EQ(ftel.FTELFolderTMP, base_.filePath("ftel/lavoro/tmp/"));
    EXPECT_EQ(ftel.FTELFolderIN, absoluteIn);
    EXPECT_EQ(ftel.FTELFolderRIC, base_.filePath("ftel/ric/"));
    EXPECT_THAT(FilesIn(ftel.FTELFolderOUT), IsEmpty());
    EXPECT_THAT(FilesIn(ftel.FTELFolderRIC), IsEmpty());
    EXPECT_THAT(FilesIn(ftel.FTELFolderTMP), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile));
    EXPECT_THAT(FilesIn(ftel.FTELFolderIN), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile));
    QFile sheet(ftel.FTELFolderTMP + kFtelStylesheetFile);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_EQ(sheet.readAll(), "<xsl:stylesheet/>");

    // A second set-up finds everything in place and fetches nothing.
    web_.asked.clear();
    EXPECT_EQ(ftel.FoldersInit({"ftel/out", "ftel/lavoro/tmp", absoluteIn, "ftel/ric/"}, base_.path()), 0);
    EXPECT_THAT(web_.asked, IsEmpty());
}

TEST_F(FtelFoldersTest, OnlyACompleteSuccessfulDownloadBecomesAFile) {
    const HttpDownload refused[] = {
        {true, 404, "<html>Not found</html>"},
        {true, 500, "<html>Errore</html>"},
        {false, 200, "<xs:sch"},
        {true, 200, ""},
    };
    for (const HttpDownload& answer : refused) {
        web_.answers[kBase + kFtelSchemaFile] = answer;
        PlaceStylesheets(tmp_.path(), web_, kBase);
        EXPECT_THAT(FilesIn(tmp_.path()), IsEmpty());
    }
    web_.serveBoth();
    PlaceStylesheets(tmp_.path(), web_, kBase);
    EXPECT_THAT(FilesIn(tmp_.path()), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile));
}

TEST_F(FtelFoldersTest, AFolderThatCannotBeCreatedIsReportedAndTheOthersStillHandled) {
    web_.serveBoth();
    QFile blocker(base_.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    cFTEL ftel(&web_, kBase);
    EXPECT_EQ(ftel.FoldersInit({"file/out", "tmp", "", ""}, base_.path()), 75);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Inizializzazione cartelle fattura elettronica");
    EXPECT_EQ(prompter.asked()[0].text, "Impossibile creare la cartella " + base_.filePath("file/out/"));
    EXPECT_THAT(FilesIn(ftel.FTELFolderTMP), ElementsAre(kFtelSchemaFile, kFtelStylesheetFile));
}

TEST_F(FtelFoldersTest, WithoutADownloaderNothingIsFetched) {
    cFTEL ftel;
    EXPECT_EQ(ftel.FoldersInit({"", "tmp", "", ""}, base_.path()), 0);
    EXPECT_TRUE(QDir(ftel.FTELFolderTMP).exists());
    EXPECT_THAT(FilesIn(ftel.FTELFolderTMP), IsEmpty());
}

TEST(FtelModeTest, ChannelPairsNameTheMode) {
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
