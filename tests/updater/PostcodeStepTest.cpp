// The office's list of postcodes placed in the program folder fills each
// company's postcode table during the upgrade, in the upgrade's transaction:
// lines that do not fit are skipped and counted in the log, a second run adds
// nothing, and without the list the step is logged as skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "UpgradeRun.h"
#include "db/Recordset.h"
#include "db/schema/DatabaseCreation.h"
#include "files/TextFiles.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

class PostcodeStepTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        CreateDatabase(base_.connection(), schema::BaseCatalogue());
        CreateDatabase(*good_.open(), test::Version1CompanyCatalogue());
        // Current, but its version row is refused: its upgrade fails at the end.
        CreateDatabase(*failing_.open(), schema::CompanyCatalogue());
        test::RefuseRows(*failing_.open(), "Tabelle", "Cat", "UPD");
        base_.connection().execute("INSERT INTO TabDitte (Codice_Ditta, PercorsoMDB) VALUES ('A', 'a'), ('B', 'b')");
    }
    // One run over both companies; the log's lines about postcodes.
    QStringList upgrade() {
        QTemporaryDir logFolder;
        const UpgradeLog log(logFolder.path(), "2.6.000");
        UpgradeRunInput in;
        in.base = &base_.connection();
        in.tickedCodes = {"A", "B"};
        in.options.installedVersion = "2.6.0";
        in.settingsOf = [&](const QString& location) { return (location == "a" ? good_ : failing_).settings(); };
        in.installationFolder = folder_.path();
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Yes);  // go on after the company that fails
        RunUpgrade(in, log);
        return ReadTextFile(log.path()).split("\r\n").filter("CAP");
    }
    static QStringList postcodes(const test::CompanyDatabase& company) {
        QStringList out;
        Recordset rs = company.open()->query("SELECT CAP, Loc, Prov FROM TabCAP ORDER BY CAP, Loc");
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.text("CAP") + "|" + rs.text("Loc") + "|" + rs.text("Prov");
        return out;
    }

    test::TestDatabase base_{GetParam()};
    test::CompanyDatabase good_{GetParam()}, failing_{GetParam()};
    QTemporaryDir folder_;
};

TEST_P(PostcodeStepTest, TheOfficesListFillsThePostcodesOnceAndSkipsWhatDoesNotFit) {
    const QByteArray list = "\xEF\xBB\xBF"
                            "00185;Roma;RM\r\n"
                            "20121 ; Milano ; mi\n"
                            "47121;Forl\xC3\xAC;FC\n"
                            "\n"
                            "1234;Corta;RM\n"         // four digits
                            "80100;Napoli\n"          // no province
                            "10121;Torino;TOR\n"      // three letters
                            "50100;Firenze;FI;oltre\n"  // a field too many
                            "90100;Palerm\xFF;PA\n"   // not UTF-8
                            "00185;ROMA;RM\n";        // the same town again
    {
        QFile file(folder_.filePath("CAP.TXT"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(list);
    }
    const QStringList expected{"00185|Roma|RM", "20121|Milano|MI", "47121|Forlì|FC"};

    QStringList logged = upgrade();
    ASSERT_EQ(logged.size(), 2) << logged.join('\n').toStdString();  // both companies reached the step
    EXPECT_TRUE(logged[0].contains(": 3 righe aggiunte alla tabella dei CAP, 5 righe non valide scartate"))
        << logged[0].toStdString();
    EXPECT_EQ(postcodes(good_), expected);
    EXPECT_EQ(postcodes(failing_), QStringList()) << "the failed upgrade keeps none of them";

    logged = upgrade();
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged[0].contains(": 0 righe aggiunte alla tabella dei CAP, 5 righe non valide scartate"))
        << logged[0].toStdString();
    EXPECT_EQ(postcodes(good_), expected);

    ASSERT_TRUE(QFile::remove(folder_.filePath("CAP.TXT")));
    logged = upgrade();
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged[0].endsWith("Elenco dei CAP (cap.txt nella cartella del programma) non presente: passo saltato"))
        << logged[0].toStdString();
    EXPECT_EQ(postcodes(good_), expected);
}

VELMARP_ON_BOTH_ENGINES(PostcodeStepTest);

}  // namespace
