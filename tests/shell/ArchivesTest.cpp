// The archives of a fresh installation, the audit log and the company context.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"
#include "audit/AppLog.h"
#include "context/ConfigContabile.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "db/PostgresConnection.h"
#include "companies/CompanyPaths.h"
#include "session/AppSession.h"
#include "session/DatabaseLocation.h"
#include "session/InitialArchives.h"
#include "session/UserAccounts.h"

using namespace velmarp;
using velmarp::db::Engine;

namespace {

// Every test starts with a location but no database: it has to call CreateBaseArchive itself
// before opening baseLocation_ or calling openDemo. The engine is the test parameter, so the same
// body runs on an SQLite file or on databases of the test server.
class ArchivesTest : public ::testing::TestWithParam<Engine> {
protected:
    // The clock is fixed before anything is created, because the tests expect dates taken from it.
    // Dropping the databases here as well clears what an interrupted run with the same process id
    // may have left.
    void SetUp() override {
        SetClock(&clock_);
        if (GetParam() == Engine::SQLite) {
            baseLocation_ = dir_.filePath("dbdibase.db");
        } else {
            const db::ConnectionSettings server = test::PostgresTestServer();
            // Process id and counter keep parallel runs and successive tests apart: the first
            // PostgreSQL test of process 4711 gets the prefix arc4711_1_ and the base database
            // arc4711_1_dbdibase.
            prefix_ = QStringLiteral("arc%1_%2_").arg(QCoreApplication::applicationPid()).arg(++counter_);
            baseLocation_ = QStringLiteral("postgresql://%1@/%2dbdibase?host=%3&port=%4")
                                .arg(server.user, prefix_, server.host)
                                .arg(server.port);
        }
        dropServerDatabases();
    }
    // The tests keep their connections in local variables, so these are closed by now and do not
    // hold the databases being dropped. The clock is reset because clock_ dies with the fixture
    // and the program would keep a dangling pointer.
    void TearDown() override {
        dropServerDatabases();
        SetClock(nullptr);
    }
    // SQLite needs nothing here, since its files go with dir_. The three names are the base
    // database and those of the companies DEMO and DEMO_P, whose codes appear in lower case as
    // suffixes.
    void dropServerDatabases() {
        if (GetParam() != Engine::PostgreSQL) return;
        for (const QString& name : {prefix_ + "dbdibase", prefix_ + "dbdibase_demo", prefix_ + "dbdibase_demo_p"})
            db::DropPostgresDatabase(test::PostgresTestServer(), name);
    }
    // Finds the archive of DEMO through its registration in the base database and creates it on
    // the first call only; a later call opens the same data again. The base connection closes on
    // return, and the caller owns the one returned.
    std::unique_ptr<db::Connection> openDemo() {
        auto base = db::OpenConnection(LocationSettings(baseLocation_));
        CompanyPaths paths;
        EXPECT_TRUE(GetAziendaPaths(*base, kDemoCompany, paths));
        const db::ConnectionSettings s = LocationSettings(paths.archive);
        if (!DatabaseExists(s)) CreateDemoCompanyArchive(s, kDemoCompany);
        return db::OpenConnection(s);
    }

    FixedClock clock_{LocalDateTime(QDate(2026, 3, 15), QTime(9, 30))};
    QTemporaryDir dir_;
    QString baseLocation_;
    QString prefix_;
    // Static because googletest builds a new fixture object for each test; an ordinary member
    // would give every test the number 1 and so the same database names.
    static inline int counter_ = 0;
};

TEST_P(ArchivesTest, FreshBaseArchiveHoldsAdministratorDemosAndMenu) {
    CreateBaseArchive(baseLocation_, LocationSettings(baseLocation_), dir_.path(), dir_.filePath("Reports"));
    auto base = db::OpenConnection(LocationSettings(baseLocation_));
    EXPECT_EQ(AccountCodes(*base), QStringList{"Administrator"});
    QString profile, des;
    // The lower-case name must find the account Administrator: user codes are matched without
    // regard to case. 0 means found.
    ASSERT_EQ(usrGetProfile(*base, "administrator", profile, des), 0);
    EXPECT_EQ(profile, "Administrators");
    const auto companies = UserCompanies(*base, "Administrator");
    ASSERT_EQ(companies.size(), 2u);
    EXPECT_EQ(companies[0].code, "DEMO");
    EXPECT_EQ(companies[1].code, "DEMO_P");
    // The C++ escape leaves a single backslash in the SQL text, so the key looked up is
    // app\logoff.
    EXPECT_FALSE(base->query("SELECT ID FROM Features WHERE Chiave = 'app\\logoff'").isEmpty());
    EXPECT_EQ(base->query("SELECT Abilitazione FROM Rights WHERE Profilo = 'Administrators' AND Chiave = 'app\\quit'")
                  .text("Abilitazione"),
              "full");
}

// usrGetUser returns 0 for a good login, -9 for an unknown user or a wrong password, and -8 for a
// right password on an account whose Stato is -1. The steps build on each other, because a
// successful login rewrites the stored password.
TEST_P(ArchivesTest, PasswordsAreCheckedAndLegacyTextBecomesAHash) {
    CreateBaseArchive(baseLocation_, LocationSettings(baseLocation_), dir_.path(), dir_.filePath("Reports"));
    auto base = db::OpenConnection(LocationSettings(baseLocation_));
    // The system account's empty password until changed.
    EXPECT_EQ(usrGetUser(*base, "Administrator", "x"), -9);
    EXPECT_EQ(usrGetUser(*base, "ADMINISTRATOR", ""), 0);
    EXPECT_TRUE(base->query("SELECT Pwd FROM Accounts WHERE Codice = 'Administrator'").text("Pwd").startsWith("pbkdf2"));
    EXPECT_EQ(usrGetUser(*base, "nobody", ""), -9);

    // Written by SQL to get a password in plain text, which usrGetUser has to recognise. The
    // profile Nessuno is deliberately one that does not exist, for the profile check further down.
    base->execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) VALUES ('rossi', 'Rossi', 'Nessuno', 'Segreto', 0)");
    EXPECT_EQ(usrGetUser(*base, "rossi", "sbagliata"), -9);
    EXPECT_EQ(usrGetUser(*base, "rossi", "SEGRETO"), 0);  // legacy text: letter case ignored once
    // The hash is made from the password typed at that login, SEGRETO, and not from the stored
    // Segreto. That is why the original spelling is refused from now on.
    const QString stored = base->query("SELECT Pwd FROM Accounts WHERE Codice = 'rossi'").text("Pwd");
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$"));
    EXPECT_FALSE(stored.contains("SEGRETO"));
    EXPECT_EQ(usrGetUser(*base, "rossi", "Segreto"), -9);  // only the password as typed then
    EXPECT_EQ(usrGetUser(*base, "rossi", "SEGRETO"), 0);
    QString profile, des;
    EXPECT_EQ(usrGetProfile(*base, "rossi", profile, des), -9);  // its profile does not exist

    base->execute("UPDATE Accounts SET Stato = -1 WHERE Codice = 'rossi'");
    // The password is checked before the state: only who knows it learns that the account is
    // disabled, while a wrong one still gets -9.
    EXPECT_EQ(usrGetUser(*base, "rossi", "SEGRETO"), -8);
    EXPECT_EQ(usrGetUser(*base, "rossi", "other"), -9);
}

TEST_P(ArchivesTest, ContextOfTheDemoCompany) {
    CreateBaseArchive(baseLocation_, LocationSettings(baseLocation_), dir_.path(), dir_.filePath("Reports"));
    auto company = openDemo();
    AppSession session;
    session.IDAzienda = "DEMO";
    ConfigContabile c;
    test::ScriptedPrompter prompter;  // a complete company shows nothing
    CaricaConfigContabile(*company, session, c, "/opt/velmarp");
    // Esercizio is the number of the fiscal year within the company, AnnoEsercizio its calendar
    // year; here year number 1 is 2026, the year of the fixed clock.
    EXPECT_EQ(c.Esercizio, 1);
    EXPECT_EQ(c.AnnoEsercizio, 2026);
    EXPECT_EQ(c.DataInizio, QDate(2026, 1, 1));
    EXPECT_EQ(c.DataFine, QDate(2026, 12, 31));
    EXPECT_EQ(c.CodValuta, "EUR");
    EXPECT_EQ(c.FormatoValuta, "#,##0.00");
    EXPECT_EQ(c.DecimaliValuta, 2);
    EXPECT_EQ(c.CodIvaEscluso, "990");
    EXPECT_EQ(session.DesAzienda, "Azienda dimostrativa");
    // The folder passed in serves as temporary folder, with the closing slash added.
    EXPECT_EQ(session.TempDir, "/opt/velmarp/");
    EXPECT_EQ(session.WorkDate, QDate(2026, 3, 15));
    // The first year is made definitive on its first loading.
    EXPECT_EQ(company->query("SELECT esczflag FROM TbEsercizi WHERE escznum = 1").integer("esczflag"), 1);

    QDate first, last;
    // The last day still belongs to the year; the day after it, checked below, has no year and
    // gives 0.
    EXPECT_EQ(EsercizioDaData(*company, QDate(2026, 12, 31), first, last), 1);
    EXPECT_EQ(first, QDate(2026, 1, 1));
    // One variable stands for both output dates, so a write to either of them on a miss would
    // show.
    QDate untouched(2000, 1, 1);
    EXPECT_EQ(EsercizioDaData(*company, QDate(2027, 1, 1), untouched, untouched), 0);
    EXPECT_EQ(untouched, QDate(2000, 1, 1));
    int year = -1;
    // Unlike EsercizioDaData, an unknown year number does overwrite the outputs: calendar year 0
    // and 1900-01-01.
    EsercizioInfo(*company, 7, first, last, year);
    EXPECT_EQ(year, 0);
    EXPECT_EQ(first, QDate(1900, 1, 1));
    EXPECT_EQ(EsercizioDaAnno(*company, 2026), 1);
    EXPECT_EQ(EsercizioDaAnno(*company, 2025), 0);
}

TEST_P(ArchivesTest, ContextWithMissingOrNullYearAndIncompleteSettings) {
    CreateBaseArchive(baseLocation_, LocationSettings(baseLocation_), dir_.path(), dir_.filePath("Reports"));
    auto company = openDemo();
    AppSession session;
    session.IDAzienda = "DEMO";
    ConfigContabile c;

    // Year 3 is not in TbEsercizi. One account is NULL and the other an empty text, as both must
    // count as missing.
    company->execute("UPDATE Ditta SET DtNumeroEsercizio = 3, DtContoClienti = NULL, DtContoFornitori = '', TempDir = '/tmp/x'");
    {
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
        CaricaConfigContabile(*company, session, c, "/opt/velmarp");
        ASSERT_EQ(prompter.asked().size(), 2u);
        EXPECT_TRUE(prompter.asked()[0].text.contains("Selezionare un esercizio esistente"));
        // The missing settings are listed in one message. The year is among them because the
        // failed lookup left AnnoEsercizio at 0.
        EXPECT_TRUE(prompter.asked()[1].text.endsWith("[Conto Clienti]-[Conto Fornitori]-[Anno di Esercizio]."));
    }
    EXPECT_EQ(c.AnnoEsercizio, 0);
    EXPECT_EQ(c.DataInizio, QDate(1960, 2, 1));
    EXPECT_EQ(session.TempDir, "/tmp/x/");

    // A year number 0 or NULL is no year: no error, the no-year values with the calendar year 1960, which the
    // completeness check does not miss.
    for (const char* number : {"NULL", "0"}) {
        // The accounts are filled in so that only the year number can cause a message. The same c
        // is loaded again, so AnnoEsercizio must change from the 0 of the previous load to 1960.
        company->execute(QString("UPDATE Ditta SET DtNumeroEsercizio = %1, DtContoClienti = '1', DtContoFornitori = '2'")
                             .arg(number));
        test::ScriptedPrompter prompter;
        CaricaConfigContabile(*company, session, c, "/opt/velmarp");
        EXPECT_TRUE(prompter.asked().empty()) << number;
        EXPECT_EQ(c.Esercizio, 0);
        EXPECT_EQ(c.AnnoEsercizio, 1960);
        EXPECT_EQ(c.DataFine, QDate(1960, 12, 31));
        EXPECT_EQ(c.FormatoValuta, "#,0.00");
        EXPECT_EQ(c.DecimaliValuta, 0);
    }

    // No company row at all.
    session.IDAzienda = "ALTRA";
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    CaricaConfigContabile(*company, session, c, "/opt/velmarp");
    EXPECT_TRUE(prompter.asked()[0].text.contains("Dati azienda inesistenti"));
}

TEST_P(ArchivesTest, AuditLogRowsAreCutAndFailuresDoNotStopTheCaller) {
    CreateBaseArchive(baseLocation_, LocationSettings(baseLocation_), dir_.path(), dir_.filePath("Reports"));
    auto company = openDemo();
    // Each text is longer than its column takes: 40 characters are cut to 30, 60 to 50 and 250 to
    // 200. The references are positional, so 42 lands in RifN2 and the empty value after it makes
    // RifN3 NULL.
    AppLOG(*company, "Administrator", QString(40, 'W'),
           {"DOC", QString(60, 'o'), QString(250, 'l'), 1, 42, std::nullopt, QString("X"), std::nullopt});
    AppLOG(*company, "Administrator", "PC1", {"ANAGCLI", "Cambio codice", "C1 -> C2"});
    // Both rows carry the same time from the fixed clock, so only the ID gives them a reliable
    // order.
    db::Recordset rs = company->query("SELECT * FROM LOG ORDER BY ID");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.text("Operazione").size(), 50);
    EXPECT_EQ(rs.text("log").size(), 200);
    EXPECT_EQ(rs.text("PCName").size(), 30);
    EXPECT_EQ(rs.integer("RifN2"), 42);
    EXPECT_TRUE(rs.value("RifN3").isNull());
    EXPECT_EQ(rs.dateTime("Data"), LocalDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    rs.moveNext();
    EXPECT_TRUE(rs.value("RifN1").isNull());
    EXPECT_TRUE(rs.value("RifX1").isNull());

    // Without the table the next insert must fail. AppLOG has to show one message and return; an
    // exception leaving it would fail the test.
    company->execute("DROP TABLE LOG");
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    AppLOG(*company, "Administrator", "PC1", {"DOC", "Eliminazione documento", "x"});
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "AppLOG");
}

VELMARP_ON_BOTH_ENGINES(ArchivesTest);

}  // namespace
