#include <gtest/gtest.h>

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

class UpgradeRunTest : public ::testing::TestWithParam<Engine> {};

QStringList logLines(const UpgradeLog& log) {
    QStringList lines = ReadTextFile(log.path()).split("\r\n");
    lines.removeLast();
    return lines;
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
    test::RefuseRows(*failing.open(), "Tabelle", "Cat", "UPD");
    QMap<QString, ConnectionSettings> locations{{"az1", good.settings()}, {"az3", failing.settings()},
                                                {"az4", unticked.settings()}};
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
    in.tickedCodes = {"AZ3", "AZ1", "AZ2", "AZ9"};
    in.options.versionText = "2.6.000";
    in.options.installedVersion = "2.6.0";
    in.supportAddress = "assistenza@example.it";
    in.started = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0));
    in.settingsOf = [&](const QString& location) { return locations.value(location); };
    in.backupCopy = [&](Connection& held, const QString& location) {
        if (location == "az3") throw DbError(ErrEngine, "disco pieno");
        const QString copy = logFolder.filePath(location + ".bkp");
        if (held.engine() == Engine::SQLite) held.execute("VACUUM INTO ?", {copy});
        return copy;
    };
    QStringList progress;
    in.status = [&](const QString& line1, const QString& line2, int percent) {
        progress << QStringLiteral("%1|%2|%3").arg(line1.section('\n', 0, 0), line2).arg(percent);
    };
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes).answer(PromptAnswer::Yes);

    EXPECT_FALSE(RunUpgrade(in, log));

    ASSERT_EQ(prompter.asked().size(), 3u);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith("Aggiornamento azienda AZ2 fallito!"));
    EXPECT_EQ(prompter.asked()[1].text,
              "Impossibile eseguire la copia di sicurezza dell'archivio az3\nProseguire comunque con l'aggiornamento?");
    EXPECT_TRUE(prompter.asked()[2].text.startsWith("Aggiornamento azienda AZ3 fallito!"));
    QStringList lines = logLines(log);
    const QString stars(100, '*');
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines.mid(0, 12),
              (QStringList{stars, "        Aggiornamento versione 2.6.000 lanciato il 14/12/2026 09:30:00", stars,
                           "Apertura archivio base", "",
                           "Azienda AZ9: non più presente nell'elenco delle aziende, passata oltre", "",
                           "Azienda AZ1 - percorso: az1", "\t\tInizio backup azienda AZ1",
                           "\t\tBackup azienda AZ1 eseguito: " + logFolder.filePath("az1.bkp"),
                           "Azienda AZ1: aggiornamento eseguito con successo", ""}));
    EXPECT_EQ(lines.mid(12, 2), (QStringList{"Azienda AZ2 - percorso: az2", "Azienda AZ2: aggiornamento FALLITO!"}));
    EXPECT_TRUE(lines[14].startsWith("\t\t")) << lines[14].toStdString();  // why it did not open
    EXPECT_EQ(lines.mid(15, 5), (QStringList{"", "Azienda AZ3 - percorso: az3", "\t\tInizio backup azienda AZ3",
                                             "Azienda AZ3: backup FALLITO!", "Azienda AZ3: aggiornamento FALLITO!"}));
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{"", stars,
                           "   >>>   IN CASO DI ERRORI POTETE INVIARE QUESTO FILE DI LOG A   assistenza@example.it     <<<",
                           stars}));
    EXPECT_TRUE(progress.contains("Aggiornamento azienda \"AZ1\" in corso...|aggiornamento dati in corso...|25"));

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

// No to going on without a backup ends the run: the company is left alone
// and the companies after it are not touched.
TEST(UpgradeRunStopTest, RefusingToGoOnWithoutABackupBreaksOffTheRun) {
    test::TestDatabase base(Engine::SQLite);
    CreateDatabase(base.connection(), schema::BaseCatalogue());
    test::CompanyDatabase first(Engine::SQLite), second(Engine::SQLite);
    for (const test::CompanyDatabase* company : {&first, &second})
        CreateDatabase(*company->open(), test::Version1CompanyCatalogue());
    base.connection().execute("INSERT INTO TabDitte (Codice_Ditta, PercorsoMDB) VALUES ('A', 'a'), ('B', 'b')");
    QTemporaryDir logFolder;
    const UpgradeLog log(logFolder.path(), "2.6.000");
    UpgradeRunInput in;
    in.base = &base.connection();
    in.tickedCodes = {"A", "B"};
    in.options.installedVersion = "2.6.0";
    in.settingsOf = [&](const QString& location) { return (location == "a" ? first : second).settings(); };
    in.backupCopy = [](Connection&, const QString&) -> QString { throw DbError(ErrEngine, "disco pieno"); };
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(RunUpgrade(in, log));
    EXPECT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(logLines(log).contains("Azienda A: backup FALLITO! Aggiornamento annullato."));
    EXPECT_FALSE(logLines(log).contains("Azienda B - percorso: b"));
    EXPECT_EQ(test::VersionRows(*first.open()), QStringList{"schema 1"});
    EXPECT_EQ(test::VersionRows(*second.open()), QStringList{"schema 1"});
}

VELMARP_ON_BOTH_ENGINES(UpgradeRunTest);
