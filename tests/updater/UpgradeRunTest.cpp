/*
 * Runs RunUpgrade on real base and company databases of both engines, with the user's answers
 * scripted in advance. The input carries callbacks that find a company's database, copy it and
 * show progress, and the tests use them, along with rows the database refuses, to make a chosen
 * step fail. What happened is read from the prompts asked, the log, the version rows of each
 * company and the installed files. One test goes on after each failure, the other answers No and
 * checks that nothing later is touched. The ScriptedPrompter is not handed to RunUpgrade: it has
 * to be alive, with its answers queued, when the call is made.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "UpgradeRun.h"
#include "db/DbError.h"
#include "db/schema/DatabaseCreation.h"
#include "files/TextFiles.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

// The parameter is the database engine; the VELMARP_ON_BOTH_ENGINES lines at the end make each
// test body run once for each of them.
class UpgradeRunTest : public ::testing::TestWithParam<Engine> {};

// The text ends in CR LF, so the empty piece after the last line is removed and last() gives a
// real line.
QStringList logLines(const UpgradeLog& log) {
    QStringList lines = ReadTextFile(log.path()).split("\r\n");
    lines.removeLast();
    return lines;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// Three companies ticked (one upgraded, one whose database is gone, one that
// fails) and one removed from the list since it was read.
TEST_P(UpgradeRunTest, EachTickedCompanyIsUpgradedOrReportedAndTheUserDecidesAfterAFailure) {
    test::TestDatabase base(GetParam());
    CreateDatabase(base.connection(), schema::BaseCatalogue());
    test::CompanyDatabase good(GetParam()), failing(GetParam()), unticked(GetParam());
    for (const test::CompanyDatabase* company : {&good, &failing, &unticked})
        test::CreateWithRows(*company->open(), test::Version1CompanyCatalogue());
    // The 'UPD' rows of Tabelle record the version a company has reached. With them refused, the
    // upgrade of AZ3 fails, and its schema has to be found unchanged at the end.
    test::RefuseRows(*failing.open(), "Tabelle", "Cat", "UPD");
    // The keys are the PercorsoMDB values stored below, the codes in lower case, because
    // settingsOf is asked for a location and not for a company code.
    QMap<QString, ConnectionSettings> locations{{"az1", good.settings()}, {"az3", failing.settings()},
                                                {"az4", unticked.settings()}};
    // Both the path and the database name are altered, so these settings lead to no database on
    // either engine.
    ConnectionSettings gone = good.settings();
    gone.path = gone.path + ".manca";
    gone.database = gone.database + "_manca";
    locations.insert("az2", gone);
    for (const char* code : {"AZ1", "AZ2", "AZ3", "AZ4"})
        base.connection().execute("INSERT INTO TabDitte (Codice_Ditta, PercorsoMDB) VALUES (?, ?)",
                                  {code, QString(code).toLower()});

    QTemporaryDir logFolder;
    const UpgradeLog log(logFolder.path(), "2.6.000");
    UpgradeRunInput in;
    in.base = &base.connection();
    in.baseLocation = "base";
    // The order of the ticks is not the order of work: the log shows AZ1, AZ2, AZ3. AZ9 has no row
    // in TabDitte and gets just a log line; AZ4 has a row but no tick and must stay as it is.
    in.tickedCodes = {"AZ3", "AZ1", "AZ2", "AZ9"};
    in.options.versionText = "2.6.000";
    in.options.installedVersion = "2.6.0";
    in.supportAddress = "assistenza@example.it";
    in.started = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0));
    in.settingsOf = [&](const QString& location) { return locations.value(location); };
    in.backupCopy = [&](Connection& held, const QString& location) {
        // AZ3 fails twice, first at its copy and then at its upgrade, and so brings two questions.
        if (location == "az3") throw DbError(ErrEngine, "disco pieno");
        const QString copy = logFolder.filePath(location + ".bkp");
        // VACUUM INTO writes a full copy of the open SQLite database to a new file. On the other
        // engine just a path is returned and no file is made, which is why the copy is opened at
        // the end for SQLite alone.
        if (held.engine() == Engine::SQLite) held.execute("VACUUM INTO ?", {copy});
        return copy;
    };
    QStringList progress;
    in.status = [&](const QString& line1, const QString& line2, int percent) {
        progress << QStringLiteral("%1|%2|%3").arg(line1.section('\n', 0, 0), line2).arg(percent);
    };
    test::ScriptedPrompter prompter;
    // The answers are used in this order: Ok to the message that AZ2 cannot be reached, Yes to go
    // on after it, Yes to upgrade AZ3 without a copy, Yes to go on after AZ3 has failed.
    prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Yes).answer(PromptAnswer::Yes).answer(PromptAnswer::Yes);

    // The result is false although AZ1 was upgraded and the user chose to go on after each
    // failure.
    EXPECT_FALSE(RunUpgrade(in, log));

    ASSERT_EQ(prompter.asked().size(), 4u);
    // The company whose database does not open is named before the question.
    EXPECT_EQ(prompter.asked()[0].text, "Impossibile accedere all'azienda AZ2");
    EXPECT_EQ(prompter.asked()[0].icon, PromptIcon::Warning);
    EXPECT_TRUE(prompter.asked()[1].text.startsWith("Aggiornamento azienda AZ2 fallito!"));
    EXPECT_EQ(prompter.asked()[2].text,
              "Impossibile eseguire la copia di sicurezza dell'archivio az3\nProseguire comunque con l'aggiornamento?");
    EXPECT_TRUE(prompter.asked()[3].text.startsWith("Aggiornamento azienda AZ3 fallito!"));
    QStringList lines = logLines(log);
    const QString stars(100, '*');
    // No list of postcodes in the installation: each company's log says the step was skipped.
    const QString noPostcodes = "\t\tElenco dei CAP (cap.txt nella cartella del programma) non presente: passo saltato";
    // The checks below use fixed positions up to index 21, the last of mid(16, 6), so a shorter
    // log has to stop the test here.
    ASSERT_GE(lines.size(), 22);
    EXPECT_EQ(lines.mid(0, 13),
              (QStringList{stars, "        Aggiornamento versione 2.6.000 lanciato il 14/12/2026 09:30:00", stars,
                           "Apertura archivio base", "",
                           "Azienda AZ9: non più presente nell'elenco delle aziende, passata oltre", "",
                           "Azienda AZ1 - percorso: az1", "\t\tInizio backup azienda AZ1",
                           "\t\tBackup azienda AZ1 eseguito: " + logFolder.filePath("az1.bkp"), noPostcodes,
                           "Azienda AZ1: aggiornamento eseguito con successo", ""}));
    // AZ2 has no backup line: its database does not open, so there is nothing to copy.
    EXPECT_EQ(lines.mid(13, 2), (QStringList{"Azienda AZ2 - percorso: az2", "Azienda AZ2: aggiornamento FALLITO!"}));
    EXPECT_TRUE(lines[15].startsWith("\t\t")) << lines[15].toStdString();  // why it did not open
    EXPECT_EQ(lines.mid(16, 6), (QStringList{"", "Azienda AZ3 - percorso: az3", "\t\tInizio backup azienda AZ3",
                                             "Azienda AZ3: backup FALLITO!", noPostcodes,
                                             "Azienda AZ3: aggiornamento FALLITO!"}));
    // The trailer is counted from the end, since the lines before it that explain the failure of
    // AZ3 are not compared.
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{"", stars,
                           "   >>>   IN CASO DI ERRORI POTETE INVIARE QUESTO FILE DI LOG A   assistenza@example.it     <<<",
                           stars}));
    EXPECT_TRUE(progress.contains("Aggiornamento azienda \"AZ1\" in corso...|aggiornamento dati in corso...|25"));

    // AZ1 carries both marks, the current schema number and the 'UPD' row. AZ3 still shows schema
    // 1 alone, so a failed upgrade leaves no half-done schema behind.
    EXPECT_EQ(test::VersionRows(*good.open()),
              (QStringList{QStringLiteral("schema %1").arg(schema::CompanyCatalogue().version), "UPD 2.6.000"}));
    EXPECT_EQ(test::VersionRows(*failing.open()), QStringList{"schema 1"});
    EXPECT_EQ(test::VersionRows(*unticked.open()), QStringList{"schema 1"});
    if (GetParam() == Engine::SQLite) {
        // The backup holds the company as it was before the upgrade.
        ConnectionSettings copy;
        copy.path = logFolder.filePath("az1.bkp");
        EXPECT_EQ(test::VersionRows(*OpenConnection(copy)), QStringList{"schema 1"});
    }
}

// No to either question breaks the run off: the company is left alone, the
// companies after it are not touched, and neither the Resources folders nor
// the program files of the package are installed.
class UpgradeRunStopTest : public ::testing::TestWithParam<Engine> {};

TEST_P(UpgradeRunStopTest, NoToAQuestionLeavesTheProgramAndTheRemainingCompaniesAlone) {
    struct Case {
        const char* name;
        bool backupFails;   // else the upgrade of the first company fails
        const char* question;
        const char* logged;
    };
    const Case cases[] = {
        {"backup", true, "Impossibile eseguire la copia di sicurezza dell'archivio a\nProseguire comunque con l'aggiornamento?",
         "Azienda A: backup FALLITO! Aggiornamento annullato."},
        {"failed company", false, "Aggiornamento azienda A fallito!\nProseguire con l'aggiornamento delle rimanenti aziende?",
         "Azienda A: aggiornamento FALLITO!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestDatabase base(GetParam());
        CreateDatabase(base.connection(), schema::BaseCatalogue());
        test::CompanyDatabase first(GetParam()), second(GetParam());
        for (const test::CompanyDatabase* company : {&first, &second})
            CreateDatabase(*company->open(), test::Version1CompanyCatalogue());
        // In the backup case the copy throws and the answer No comes before any upgrade, so a
        // refused row is needed just for the other case.
        if (!k.backupFails) test::RefuseRows(*first.open(), "Tabelle", "Cat", "UPD");
        base.connection().execute("INSERT INTO TabDitte (Codice_Ditta, PercorsoMDB) VALUES ('A', 'a'), ('B', 'b')");

        QTemporaryDir root;
        const QString installation = root.filePath("velmarp"), package = root.filePath("pacchetto");
        QDir().mkpath(installation);
        QDir().mkpath(package);
        // The package holds a valid entry with backup and overwrite on: had the run reached the
        // program files, velmarp.bin would be replaced and a velmarp.bin.2.5.12 would stand beside
        // it.
        writeFile(package + "/setup.lst", "[FILES]\r\n1=velmarp.bin,$(apppath),1,1,\r\n");
        writeFile(package + "/velmarp.bin", "nuovo programma");
        writeFile(installation + "/velmarp.bin", "programma installato");

        const UpgradeLog log(root.path(), "2.6.000");
        UpgradeRunInput in;
        in.base = &base.connection();
        in.tickedCodes = {"A", "B"};
        in.options.installedVersion = "2.6.0";
        in.settingsOf = [&](const QString& location) { return (location == "a" ? first : second).settings(); };
        in.backupCopy = [&](Connection&, const QString&) -> QString {
            if (k.backupFails) throw DbError(ErrEngine, "disco pieno");
            return root.filePath("copia.bkp");
        };
        in.installationFolder = installation;
        in.programFiles = ProgramFilesInput{package, installation, "2.5.12", {}};
        test::ScriptedPrompter prompter;
        // One No is enough to end the run; the count of prompts below shows that no second
        // question follows.
        prompter.answer(PromptAnswer::No);

        EXPECT_FALSE(RunUpgrade(in, log));

        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].text, k.question);
        EXPECT_EQ(ReadTextFile(installation + "/velmarp.bin"), "programma installato");
        // The listing includes folders, so a new Resources folder would show here just as a backup
        // file would.
        EXPECT_EQ(QDir(installation).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"velmarp.bin"});
        const QStringList lines = logLines(log);
        EXPECT_TRUE(lines.contains(k.logged)) << lines.join('\n').toStdString();
        // The line with the path opens a company's part of the log, so its absence shows that B
        // was not begun.
        EXPECT_FALSE(lines.contains("Azienda B - percorso: b"));
        // Log lines for installed, skipped and failed program files all contain this text.
        EXPECT_TRUE(lines.filter("Aggiornamento file").isEmpty());
        EXPECT_TRUE(lines.last().startsWith("*"));  // the trailer
        EXPECT_EQ(test::VersionRows(*first.open()), QStringList{"schema 1"});
        EXPECT_EQ(test::VersionRows(*second.open()), QStringList{"schema 1"});
    }
}

VELMARP_ON_BOTH_ENGINES(UpgradeRunStopTest);
VELMARP_ON_BOTH_ENGINES(UpgradeRunTest);
