// The start-up sequence on a temporary program folder: fresh installation,
// login answers, status texts, log-off, change of company and of year, quit.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <functional>
#include <QFile>
#include <QSettings>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"
#include "Catalogues.h"
#include "CompanyObjects.h"
#include "app/StatusSink.h"
#include "companies/FrmAziendaImp.h"
#include "call/cReport.h"
#include "cFTEL.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "db/PostgresConnection.h"
#include "db/schema/SchemaVersion.h"
#include "session/DatabaseLocation.h"
#include "files/IniAccess.h"
#include "session/LoginForm.h"
#include "session/Session.h"
#include "session/SessionHost.h"
#include "session/UserAccounts.h"
#include "seeds/MenuCatalogueSeed.h"
#include "users/NewFeatureNotice.h"

using namespace velmarp;
using velmarp::db::Engine;

namespace {

// One attempt at the login window. An empty password stands for the one the user has set
// meanwhile, if there is one; with cancel set, the other fields are not read.
struct LoginAnswer {
    QString user, password, company;
    bool cancel = false;
};

// Answers the login window from a script and records the status texts.
class ScriptedHost : public SessionHost, public StatusSink {
public:
    // Consumed from the front, one entry per attempt. A test fills it before each OpenArchives or
    // RestartSession that reaches the login window.
    std::deque<LoginAnswer> logins;
    // One entry per confirmed attempt, kept across logins until a test clears it; a cancelled
    // attempt adds none.
    std::vector<LoginForm::Outcome> outcomes;
    // When true, closeChildWindows answers false, as if an open window refused to close.
    bool childRefuses = false;
    int archivesDialogs = 0;  // expected; each answered with Cancel
    int opened = 0;
    // Indexed directly by setStatusPanel, so only panels 0 to 3 are valid. The tests read the
    // message text from 1 and the company, year, user and workstation from 2.
    QString panel[4];
    QString caption;

    // Plays a user who tries again after each refusal: attempts are taken until one is accepted
    // (true) or cancels (false). A script that runs out fails the test and returns false, so the
    // loop cannot go on for ever.
    bool runLogin(LoginForm& form, bool& maintenance) override {
        while (!logins.empty()) {
            const LoginAnswer a = logins.front();
            logins.pop_front();
            if (a.cancel) return false;
            // After the first login the administrator has a password, so the scripts can go on
            // writing an empty one and the stored one is used. Before that the lookup finds
            // nothing and the password stays empty. The name is lower-cased because the scripts
            // write both "Administrator" and "administrator".
            const QString password = a.password.isEmpty() ? passwords.value(a.user.toLower()) : a.password;
            const LoginForm::Outcome o = form.confirm(a.user, password, a.company, false);
            outcomes.push_back(o);
            if (o == LoginForm::Outcome::Accepted) return true;
        }
        ADD_FAILURE() << "login not scripted";
        return false;
    }
    // The password an administrator without one sets (the scripted answers,
    // then a fixed one), typed at that user's later logins.
    std::deque<std::optional<QString>> newPasswords;
    // Keyed by the lower-case user name; filled by askNewPassword and read by runLogin.
    QMap<QString, QString> passwords;
    std::vector<int> openedWhenAsked;  // companies opened so far, at each request
    // Takes the next scripted answer, or the fixed password when none is left. No value means that
    // the user gives up, while an empty string is an answer that the session must refuse and ask
    // again.
    std::optional<QString> askNewPassword(const QString& user) override {
        openedWhenAsked.push_back(opened);
        std::optional<QString> answer = QStringLiteral("Segreta-2026");
        if (!newPasswords.empty()) {
            answer = newPasswords.front();
            newPasswords.pop_front();
        }
        // Only a usable password is remembered; giving up or an empty answer leaves the map as it
        // was, so later logins still type the previous password.
        if (answer && !answer->isEmpty()) passwords[user.toLower()] = *answer;
        return answer;
    }
    bool runArchivesDialog(int, ArchivesChoice&) override {
        // The counter is tested before it is lowered: with 1, the first call passes and leaves 0,
        // and a second call fails the test.
        if (archivesDialogs-- <= 0) ADD_FAILURE() << "archives dialog not expected";
        return false;
    }
    bool closeChildWindows() override { return !childRefuses; }
    // The company wizard offered after a login: counted, answered by `firstCompany` (none: not made).
    int firstCompanyOffers = 0;
    // Returns true when it has made a company. It may be left empty, and runFirstCompany tests for
    // that before calling, since calling an empty std::function throws.
    std::function<bool()> firstCompany;
    bool runFirstCompany() override {
        ++firstCompanyOffers;
        return firstCompany && firstCompany();
    }
    void companyOpened() override { ++opened; }
    void setStatusPanel(int p, const QString& text) override { panel[p] = text; }
    void setCaption(const QString& c) override { caption = c; }
    void setHint(const QString&) override {}
};

// Each test runs once per database engine on its own temporary installation. A test calls start()
// for a session without a company, scripts the logins and the answers to the boxes, then calls
// OpenArchives. Answers have to be queued before the call that shows the box.
class SessionTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // The clock is fixed before a session exists, so the proposed year and the time of the
        // login are the same on any day the tests run.
        SetClock(&clock_);
        // Keeps the login defaults, which go to the user's settings, inside the temporary folder
        // instead of the real configuration of whoever runs the tests.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath("config"));
        QDir().mkpath(dir_.filePath("program"));
        iniFile_ = dir_.filePath("program/VELMARP.INI");
        IniWrite("GENERALE", "IDPC", "PCTEST", iniFile_);
        // Only the server case writes the location of the base database. With SQLite the entry is
        // left out, and the first test checks that the start fills it in.
        if (GetParam() == Engine::PostgreSQL) {
            const db::ConnectionSettings server = test::PostgresTestServer();
            // Process number and counter keep test runs and successive tests apart on a shared
            // server: process 4321 gets ses4321_1 for its first such test and ses4321_2 for the
            // next.
            baseDb_ = QStringLiteral("ses%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter_);
            IniWrite("Percorsi", "Archivio_BASE",
                     QStringLiteral("postgresql://%1@/%2?host=%3&port=%4").arg(server.user, baseDb_, server.host).arg(server.port),
                     iniFile_);
        }
    }
    void TearDown() override {
        // The session goes first, so that its connections are released before the databases they
        // use are dropped.
        session_.reset();
        if (GetParam() == Engine::PostgreSQL) {
            db::ConnectionSettings server = test::PostgresTestServer();
            // The server's databases are not in the temporary folder and would outlive the test.
            // The companies' names are the base name followed by the company code in lower case.
            for (const QString& n : {baseDb_, baseDb_ + "_demo", baseDb_ + "_demo_p"})
                db::DropPostgresDatabase(server, n);
        }
        // The clock in use belongs to this fixture and is about to be destroyed, so the pointer to
        // it must not stay set.
        SetClock(nullptr);
    }
    // Starts the program up to the point before the login. The status sink is connected only after
    // Main, so the recorded texts begin there.
    Session& start() {
        StartupEnvironment env{ProgramFolders(dir_.filePath("program"), "_velmarp", dir_.filePath("config"),
                                              dir_.filePath("data"), true),
                               "_velmarp", {}};
        session_ = std::make_unique<Session>(env, host_);
        // Main shows this box itself, so the answer must be ready beforehand. It is also the first
        // entry of asked(), which is why the tests find their own boxes from index 1 on.
        prompter_.answer(PromptAnswer::Ok);  // the "DEBUG!  --> IDPC" box
        EXPECT_TRUE(session_->Main());
        session_->app().setStatusSink(&host_);
        return *session_;
    }

    // The tests expect this date as the year 2026 in the status panel and as the time of the last
    // login.
    FixedClock clock_{LocalDateTime(QDate(2026, 5, 4), QTime(8, 0))};
    QTemporaryDir dir_;
    QString iniFile_;
    QString baseDb_;
    test::ScriptedPrompter prompter_;
    ScriptedHost host_;
    std::unique_ptr<Session> session_;
    // Shared by all tests of the process and raised before use, so the first name ends in 1.
    static inline int counter_ = 0;
};

TEST_P(SessionTest, FreshInstallLogsInAndOpensDemo) {
    Session& s = start();
    EXPECT_EQ(s.session().IniFile, iniFile_);
    EXPECT_EQ(s.session().IDPC, "PCTEST");
    EXPECT_EQ(s.session().ListKey, 119);
    if (GetParam() == Engine::SQLite) {
        EXPECT_TRUE(QFile::exists(dir_.filePath("program/dbdibase.db")));
        EXPECT_EQ(IniRead("Percorsi", "Archivio_BASE", iniFile_), dir_.filePath("program/dbdibase.db"));
    }
    // Three attempts: a wrong password, a missing company, and a good one. The first two each show
    // a message, which with the box of the start makes three requests in all.
    host_.logins = {{"Administrator", "sbagliata", "DEMO"}, {"Administrator", "", ""}, {"administrator", "", "DEMO"}};
    prompter_.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    ASSERT_TRUE(s.OpenArchives());
    ASSERT_EQ(prompter_.asked().size(), 3u);
    EXPECT_EQ(prompter_.asked()[1].text, "Utente non esistente o password non valida! Verificare i dati di accesso.");
    EXPECT_EQ(prompter_.asked()[2].text, "E' necessario selezionare un'azienda di lavoro.");
    EXPECT_EQ(host_.outcomes.front(), LoginForm::Outcome::FocusPassword);

    cApplication& app = s.app();
    EXPECT_EQ(app.AppParams("IDAZIENDA").toString(), "DEMO");
    // Parameter names are found in any case: this one is written in capitals in the test of the
    // change of year.
    EXPECT_EQ(app.AppParams("annoeser").toInt(), 2026);
    EXPECT_EQ(app.AppParams("ESERCIZIO").toInt(), 1);
    EXPECT_EQ(app.AppParams("DFT_CURRENCY").toString(), "EUR");
    EXPECT_EQ(app.AppParams("USERPROFILE").toString(), "Administrators");
    // An unknown name gives an invalid value, which a caller can tell from an empty one.
    EXPECT_FALSE(app.AppParams("NOSUCHKEY").isValid());
    // The user appears as typed at the login, here in lower case, not as the account is stored.
    EXPECT_EQ(host_.panel[2], "DEMO[2026]\\administrator da PCTEST");
    EXPECT_EQ(host_.panel[1], "Pronto");
    EXPECT_EQ(host_.caption, "VELMARP 2.6.0  -  Azienda dimostrativa");
    EXPECT_EQ(host_.opened, 1);
    EXPECT_EQ(app.GetKeyRights("app\\quit"), (QStringList{"FULL", "", ""}));
    // A key that is not in the catalogue still gives a list of three entries, all empty, so
    // callers can index it.
    EXPECT_EQ(app.GetKeyRights("nessuna\\chiave"), (QStringList{"", "", ""}));
    EXPECT_TRUE(app.GetFeatureStatus("app\\logoff"));
    app.AppMsg("Stampa in corso...");
    EXPECT_EQ(host_.panel[1], "Stampa in corso...");
    // An empty message does not blank the panel but brings back the "Pronto" text.
    app.AppMsg("");
    EXPECT_EQ(host_.panel[1], "Pronto");

    app.SaveSetting("Layout", "frmDoc", "a");
    // The second save must replace the first; the count below covers the whole table, so a second
    // row would show.
    app.SaveSetting("Layout", "frmDoc", "b");
    EXPECT_EQ(app.GetSetting("Layout", "frmDoc"), "b");
    EXPECT_EQ(app.cnn->query("SELECT COUNT(*) FROM UsrSettings").value(0).toInt(), 1);

    // The login defaults are kept for the next start.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "VELMARP", "VELMARP");
    EXPECT_EQ(store.value("Login/Azienda").toString(), "DEMO");
    // The time comes from the fixed clock, not from the machine.
    EXPECT_EQ(store.value("Login/LastLogin").toString(), "2026-05-04 08:00:00");
}

TEST_P(SessionTest, TheAdministratorSetsAPasswordBeforeAnythingOpensAndAUserOnlyEntersItsCompanies) {
    Session& s = start();
    // An empty answer is refused and asked again; the company opens only after.
    host_.newPasswords = {QString(), QStringLiteral("Nuova-2026")};
    host_.logins = {{"Administrator", "", "DEMO"}};
    prompter_.answer(PromptAnswer::Ok);
    ASSERT_TRUE(s.OpenArchives());
    // Two requests, for the empty answer and for the good one, both made while no company had been
    // opened.
    EXPECT_EQ(host_.openedWhenAsked, (std::vector<int>{0, 0}));
    EXPECT_EQ(prompter_.asked().back().text, "La password non può essere vuota.");
    db::Connection& base = *s.app().cnnb;
    // Read from the base database directly: the new password is stored, and the empty one that
    // worked a moment ago is refused.
    EXPECT_EQ(usrGetUser(base, "Administrator", "Nuova-2026"), kUserOk);
    EXPECT_EQ(usrGetUser(base, "Administrator", ""), kUserUnknownOrWrongPassword);

    // Both accounts start with an empty password and are enabled for DEMO alone. They differ in
    // profile, and that decides whether a new password is asked for.
    base.execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) VALUES "
                 "('mario', 'Mario', 'Segreteria', '', 0), ('capo', 'Capo', 'Administrators', '', 0)");
    base.execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES ('Segreteria', 'Segreteria')");
    base.execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) VALUES "
                 "('mario', 'DEMO', 'Demo'), ('capo', 'DEMO', 'Demo')");
    // A company the user is not enabled for, whatever the login window offered.
    host_.logins = {{"mario", "", "DEMO_P"}, {"mario", "", "DEMO"}};
    // Cleared so that front() is the first attempt of the coming login and not the administrator's
    // earlier one.
    host_.outcomes.clear();
    prompter_.answer(PromptAnswer::Ok);
    ASSERT_TRUE(s.RestartSession());
    EXPECT_EQ(host_.outcomes.front(), LoginForm::Outcome::Stay);
    EXPECT_EQ(prompter_.asked().back().text, "L'utente non è abilitato ad accedere all'azienda DEMO_P.");
    EXPECT_EQ(s.session().IDAzienda, "DEMO");
    // Still the two requests of the first login, although mario's password is empty too.
    EXPECT_EQ(host_.openedWhenAsked.size(), 2u);  // not an administrator: nothing asked

    // An administrator who gives up the new password does not get in.
    host_.newPasswords = {std::nullopt};
    host_.logins = {{"capo", "", "DEMO"}};
    const int opened = host_.opened;
    // The login window accepts capo's empty password, but no new password follows, so the whole
    // restart answers false and the count of opened companies does not move.
    EXPECT_FALSE(s.RestartSession());
    EXPECT_EQ(host_.opened, opened);
}

TEST_P(SessionTest, ChangeOfYearReloadsTheContext) {
    Session& s = start();
    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.OpenArchives());
    cApplication& app = s.app();
    // A fresh company has only year 1 (2026). The added year uses another currency, so the change
    // must reload the currency's format and decimals as well as the dates.
    app.cnn->execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, esczflag, CodVal) "
                     "VALUES (2, 2027, '2027-01-01 00:00:00', '2027-12-31 00:00:00', 0, 'LIT')");
    app.CambiaEsercizio(2);
    EXPECT_EQ(app.AppParams("ESERCIZIO").toInt(), 2);
    EXPECT_EQ(app.AppParams("ANNOESER").toInt(), 2027);
    EXPECT_EQ(app.AppParams("DFT_CURRFMT").toString(), "#,##0");
    EXPECT_EQ(app.AppParams("DFT_CURRDEC").toInt(), 0);
    EXPECT_EQ(app.AppParams("ESERDADATA").toDate(), QDate(2027, 1, 1));
    EXPECT_EQ(host_.panel[2], "DEMO[2027]\\Administrator da PCTEST");
    // The chosen year is also saved as a setting, beside the parameters in memory.
    EXPECT_EQ(app.GetSetting("App", "Esercizio"), "2");
    EXPECT_EQ(app.GetAnnoEsercizio(2), 2027);
    // Year 1 is open (made definitive at the first opening), so balances start there.
    EXPECT_EQ(app.GetDataInizioSaldi(QDate(2027, 6, 1)), QDate(2026, 1, 1));
    // No year contains 2030, so there is no start date and the result is an invalid date rather
    // than the nearest year's.
    EXPECT_FALSE(app.GetDataInizioSaldi(QDate(2030, 1, 1)).isValid());
}

// Only a year of TbEsercizi becomes the current one: 0 or a missing number
// leaves Ditta, the setting and the context as they were.
TEST_P(SessionTest, ChangeOfYearRefusesAYearThatDoesNotExist) {
    Session& s = start();
    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.OpenArchives());
    cApplication& app = s.app();
    // Only year 1 exists, so both numbers are refused. The call goes by name through Call, where a
    // refusal is a message and the result -9.
    for (const int missing : {0, 7}) {
        prompter_.answer(PromptAnswer::Ok);
        EXPECT_EQ(app.Call("CambiaEsercizio", {missing}).toInt(), -9) << missing;
        ASSERT_FALSE(prompter_.asked().empty());
        EXPECT_EQ(prompter_.asked().back().text, QStringLiteral("L'esercizio N° %1 non esiste.").arg(missing));
        // The company's own row is read back too, because a refusal after writing it would leave
        // the database and the parameters on different years.
        EXPECT_EQ(app.cnn->query("SELECT DtNumeroEsercizio FROM Ditta").value(0).toInt(), 1) << missing;
        EXPECT_EQ(app.AppParams("ESERCIZIO").toInt(), 1) << missing;
    }
}

// A year whose flag is Null is open for the start of the balances, as the list of years reads it.
TEST_P(SessionTest, StartOfBalancesReadsANullFlagAsOpen) {
    Session& s = start();
    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.OpenArchives());
    cApplication& app = s.app();
    // The flag of year 1 becomes Null while year 2 is open with 0. The balances at June 2027 must
    // still start from 1 January 2026.
    app.cnn->execute("UPDATE TbEsercizi SET esczflag = NULL WHERE escznum = 1");
    app.cnn->execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, esczflag, CodVal) "
                     "VALUES (2, 2027, '2027-01-01 00:00:00', '2027-12-31 00:00:00', 0, 'EUR')");
    EXPECT_EQ(app.GetDataInizioSaldi(QDate(2027, 6, 1)), QDate(2026, 1, 1));
    // With flag 2 year 1 no longer counts as open, so the same question now gives the start of
    // year 2, 1 January 2027.
    app.cnn->execute("UPDATE TbEsercizi SET esczflag = 2 WHERE escznum = 1");
    EXPECT_EQ(app.GetDataInizioSaldi(QDate(2027, 6, 1)), QDate(2027, 1, 1));
}

// An entry an update adds is listed to the first administrator who logs on
// after it, once; another profile's log-on tells nothing and leaves the list.
TEST_P(SessionTest, TheFirstAdministratorAfterAnUpdateIsToldOfTheNewEntries) {
    Session& s = start();
    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.OpenArchives());
    db::Connection& base = *s.app().cnnb;  // until the next log-on
    base.execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) VALUES ('mario', 'Mario', "
                 "'Segreteria', '', 0)");
    base.execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES ('Segreteria', 'Segreteria')");
    base.execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) VALUES "
                 "('mario', 'DEMO', 'Demo')");
    // An older version without the services register's key, brought up to date.
    base.execute("DELETE FROM Features WHERE Chiave = 'zaru\\servizi\\0'");
    // The entry must be missing from the rights as well as from the features, or the seeding would
    // not meet it as new.
    base.execute("DELETE FROM Rights WHERE Chiave = 'zaru\\servizi\\0'");
    // Adds the missing entry again, as an update does, and leaves the notice for the next
    // administrator.
    schema::SeedMenuCatalogue(base, kAdministratorsProfile);

    host_.logins = {{"mario", "", "DEMO"}};
    ASSERT_TRUE(s.RestartSession());  // no box expected
    // Counted after mario's login, so that the difference below belongs to the administrator's
    // login alone.
    const size_t asked = prompter_.asked().size();
    host_.logins = {{"Administrator", "", "DEMO"}};
    prompter_.answer(PromptAnswer::Ok);
    ASSERT_TRUE(s.RestartSession());
    ASSERT_EQ(prompter_.asked().size(), asked + 1);
    const PromptRequest& told = prompter_.asked().back();
    EXPECT_EQ(told.title, kNewFeaturesTitle);
    EXPECT_TRUE(told.text.contains("- Registro servizi... (zaru\\servizi\\0)")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("chiuse a tutti i profili tranne \"Administrators\"")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("\"Utenti e profili\"")) << told.text.toStdString();
    // Read through the session's current base connection, since the reference taken above ended
    // with the first new login. The other profile has the new entry, but closed.
    EXPECT_EQ(s.app().cnnb->query("SELECT Abilitazione FROM Rights WHERE Profilo = 'Segreteria' AND Chiave = ?",
                                  {Value("zaru\\servizi\\0")}).text("Abilitazione"),
              "none");
    // Told once.
    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.RestartSession());
    // The count has not moved since the notice, so the second login of an administrator brought no
    // box.
    EXPECT_EQ(prompter_.asked().size(), asked + 1);
}

TEST_P(SessionTest, LogOffAndChangeOfCompanyReopenConnections) {
    Session& s = start();
    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.OpenArchives());
    // Kept only to compare addresses; after a change of company it must not be used.
    db::Connection* firstCompany = s.app().cnn.get();

    // A child window that refuses to close keeps the session as it was.
    host_.childRefuses = true;
    // True means that the program goes on, not that a new login took place: the refusal leaves the
    // same connection open. False, as at the end of this test, means that the program ends.
    EXPECT_TRUE(s.RestartSession());
    EXPECT_EQ(s.app().cnn.get(), firstCompany);
    host_.childRefuses = false;

    host_.logins = {{"Administrator", "", "DEMO_P"}};
    ASSERT_TRUE(s.RestartSession());
    // Only the presence of a connection is checked here, because a new object may get the address
    // of the released one. The company code read below tells which company is open.
    EXPECT_NE(s.app().cnn.get(), nullptr);
    EXPECT_EQ(s.session().IDAzienda, "DEMO_P");
    EXPECT_EQ(host_.panel[2], "DEMO_P[2026]\\Administrator da PCTEST");
    EXPECT_EQ(s.app().cnn->query("SELECT DtCodice_Ditta FROM Ditta").text("DtCodice_Ditta"), "DEMO_P");
    // One for DEMO and one for DEMO_P; the refused log-off opened nothing.
    EXPECT_EQ(host_.opened, 2);
    // The professional demonstration company has services and a services procedure making pro-forma notes.
    EXPECT_EQ(s.app().cnn->query("SELECT COUNT(*) FROM Servizi").value(0).toInt(), 5);
    EXPECT_EQ(s.app().cnn->query("SELECT str10a FROM TipiDocExt WHERE Codice = '@SERV@' AND Tipo = 'DX' AND CodSub = '1'")
                  .text("str10a"),
              "PROF");

    // Cancelling the login after a log-off ends the program.
    host_.logins = {{"", "", "", true}};
    EXPECT_FALSE(s.RestartSession());
    EXPECT_EQ(s.app().cnnb, nullptr);
    EXPECT_EQ(s.app().cnn, nullptr);
}

TEST_P(SessionTest, SuspendedAccountAndQuitConfirmation) {
    Session& s = start();
    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.OpenArchives());
    // The password is right and the company is enabled below, so the suspension (Stato -1) is the
    // only reason left to refuse the login.
    s.app().cnnb->execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) VALUES ('bianchi', 'B', 'Administrators', 'pw', -1)");
    s.app().cnnb->execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) VALUES ('bianchi', 'DEMO', 'x')");
    host_.logins = {{"bianchi", "pw", "DEMO"}, {"Administrator", "", "DEMO"}};
    prompter_.answer(PromptAnswer::Ok);
    ASSERT_TRUE(s.RestartSession());
    EXPECT_EQ(prompter_.asked().back().text, "Utente sospeso! Utilizzare un account utente valido.");
    // Index 0 is the administrator's first login, so the suspended user's attempt is at 1.
    EXPECT_EQ(host_.outcomes[1], LoginForm::Outcome::FocusUser);

    prompter_.answer(PromptAnswer::No);
    // Answering No must leave the company open, so that work can go on.
    EXPECT_FALSE(s.AppQuit(true));
    EXPECT_EQ(prompter_.asked().back().title, "Conferma uscita");
    EXPECT_NE(s.app().cnn, nullptr);
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(s.AppQuit(true));
    EXPECT_EQ(s.app().cnn, nullptr);
    // No answer is queued: once the session is quitting, the request is granted without another
    // question.
    EXPECT_TRUE(s.AppQuit(true));  // a second request while quitting
}

TEST_P(SessionTest, CompanyStepsRunAtEveryOpenAndClose) {
    Session& s = start();
    QStringList trace;
    // The steps are registered before the login because they run while the company opens. This one
    // throws on purpose; its name becomes the title of the message, and the step after it must
    // still run.
    s.companySteps().onOpen("Primo", [&](cApplication& app) {
        trace << "open " + app.cnn->query("SELECT DtCodice_Ditta FROM Ditta").text("DtCodice_Ditta");
        throw std::runtime_error("cartella non raggiungibile");
    });
    s.companySteps().onOpen("Secondo", [&](cApplication&) { trace << "second"; });
    // Writes "close 1" if the company connection is still there when the step runs, which closing
    // steps rely on to write their last data.
    s.companySteps().onClose([&](cApplication& app) { trace << QString("close %1").arg(app.cnn != nullptr); });

    host_.logins = {{"Administrator", "", "DEMO"}};
    prompter_.answer(PromptAnswer::Ok);  // the failing step is reported, the login goes on
    ASSERT_TRUE(s.OpenArchives());
    EXPECT_EQ(prompter_.asked().back().title, "Primo");
    host_.logins = {{"Administrator", "", "DEMO_P"}};
    prompter_.answer(PromptAnswer::Ok);
    ASSERT_TRUE(s.RestartSession());
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(s.AppQuit(true));
    // Each company gives its opening steps in the order of registration, then its closing one. The
    // steps of DEMO are closed before those of DEMO_P open.
    EXPECT_EQ(trace, (QStringList{"open DEMO", "second", "close 1", "open DEMO_P", "second", "close 1"}));
}

TEST_P(SessionTest, ArchiveOfAnotherSchemaVersionIsNotOpened) {
    Session& s = start();
    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.OpenArchives());
    // Taken while the company is open, so that the test can later reach the archive by itself,
    // without the session.
    const db::ConnectionSettings demo = s.app().cnn ? LocationSettings(s.app().DBAzienda) : db::ConnectionSettings();
    host_.logins = {{"", "", "", true}};
    // The cancelled login closes the archives, so the version is changed while the session does
    // not hold them.
    EXPECT_FALSE(s.RestartSession());

    const int current = schema::CompanyCatalogue().version;
    // One version below and one above the current one: an older archive and a newer one are both
    // refused.
    for (int version : {current - 1, current + 1}) {
        db::WriteSchemaVersion(*db::OpenConnection(demo), version);
        host_.logins = {{"Administrator", "", "DEMO"}};
        // After the refusal the session offers the archives dialog, which the host cancels, so
        // OpenArchives gives false. The count is set again at each pass because the dialog uses it
        // up.
        host_.archivesDialogs = 1;
        prompter_.answer(PromptAnswer::Ok);
        EXPECT_FALSE(s.OpenArchives());
        EXPECT_EQ(s.app().cnn, nullptr);
        EXPECT_TRUE(prompter_.asked().back().text.startsWith("L'archivio dell'azienda DEMO ")) << version;
    }
    // With the right version back the company opens again, so the refusals did not damage the
    // archive.
    db::WriteSchemaVersion(*db::OpenConnection(demo), current);
    host_.logins = {{"Administrator", "", "DEMO"}};
    EXPECT_TRUE(s.OpenArchives());
}

// The steps the program registers, on the professional demonstration company:
// the e-invoice object, the report object over the company and its reports
// folder, and the recurring services billed since the last open; released at quit.
TEST_P(SessionTest, TheProgramsCompanyStepsOnARealCompany) {
    Session& s = start();
    CompanyObjects objects;
    // Registered before the first login, so that the steps already run for the first company
    // opened.
    RegisterCompanySteps(s, objects);
    host_.logins = {{"Administrator", "", "DEMO_P"}};
    const size_t before = prompter_.asked().size();
    ASSERT_TRUE(s.OpenArchives());
    EXPECT_EQ(prompter_.asked().size(), before) << "nothing to tell at a plain open";
    ASSERT_TRUE(objects.ftel);
    ASSERT_TRUE(objects.report);
    EXPECT_EQ(objects.report->DataSourceName, s.app().DBAzienda);
    EXPECT_EQ(objects.report->ReportsPath, s.session().ReportsPath);
    EXPECT_FALSE(objects.report->ReportsPath.isEmpty());

    // The monthly service of 31 January is billed: the next open makes its next occurrence.
    const auto recurring = [&] {
        return s.app().cnn->query("SELECT COUNT(*) FROM Servizi WHERE RicorrenzaNumero <> 0").value(0).toInt();
    };
    ASSERT_EQ(recurring(), 1);
    // Marks the recurring service as billed. Nothing is created yet: that happens in the opening
    // steps of the next login.
    s.app().cnn->execute("UPDATE Servizi SET Stato = 10 WHERE RicorrenzaNumero <> 0");
    host_.logins = {{"Administrator", "", "DEMO_P"}};
    ASSERT_TRUE(s.RestartSession());
    EXPECT_EQ(prompter_.asked().size(), before);
    // The billed service stays and its next occurrence is added, so the count goes from 1 to 2,
    // again without a box.
    EXPECT_EQ(recurring(), 2);
    ASSERT_TRUE(objects.ftel);
    ASSERT_TRUE(objects.report);

    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(s.AppQuit(true));
    // Quitting runs the closing step, which must release both objects along with the company they
    // work on.
    EXPECT_FALSE(objects.ftel);
    EXPECT_FALSE(objects.report);
}

// While only the demonstration companies are installed, the log-on offers
// the company wizard; a company it makes leads to a new login, after which
// the wizard is offered no more. (Left without a company, it is not offered
// again in the session: see FirstCompanyOffer in the program's tests.)
TEST_P(SessionTest, TheFirstCompanyWizardIsOfferedUntilACompanyOfTheOfficeExists) {
    Session& s = start();
    // Stands in for the wizard by adding a company directly to the base database, so the
    // demonstration companies are no longer the only ones.
    host_.firstCompany = [&] {
        s.app().cnnb->execute("INSERT INTO TabDitte (Codice_Ditta, Denominazione, PercorsoMDB, ReportsPath) "
                              "VALUES ('STUDIO', 'Studio Rossi', 'studio.db', '')");
        return true;
    };
    // The second entry is for the login that follows a successful wizard; an empty list afterwards
    // proves that it was used.
    host_.logins = {{"Administrator", "", "DEMO"}, {"Administrator", "", "DEMO_P"}};
    ASSERT_TRUE(s.OpenArchives());
    EXPECT_EQ(host_.firstCompanyOffers, 1);
    EXPECT_TRUE(host_.logins.empty()) << "the new login after the wizard";
    EXPECT_EQ(s.session().IDAzienda, "DEMO_P");

    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.RestartSession());
    // The count has not changed: with STUDIO in the list the wizard is not offered at this login.
    EXPECT_EQ(host_.firstCompanyOffers, 1);
}

// The wizard's window: creating a company is chosen at once; an import needs
// a folder of the previous version, and says so when it is not one.
TEST_P(SessionTest, TheCompanyWizardWindow) {
    Session& s = start();
    host_.logins = {{"Administrator", "", "DEMO"}};
    ASSERT_TRUE(s.OpenArchives());
    // Finds the forward button by its text, which differs between the pages, and clicks it. A page
    // with neither text fails the test.
    auto next = [](FrmAziendaImp& w) {
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == "&Avanti  >" || b->text() == "&Fine") return b->click();
        ADD_FAILURE() << "no forward button";
    };

    FrmAziendaImp create(s.app(), dir_.path());
    // One click is enough, because creating a company is the choice set at the start and needs no
    // further page.
    next(create);
    EXPECT_EQ(create.result(), QDialog::Accepted);
    EXPECT_FALSE(create.CancelSelected);
    EXPECT_EQ(create.Mode, 0);

    FrmAziendaImp import(s.app(), dir_.path());
    import.findChildren<QRadioButton*>().at(1)->setChecked(true);
    next(import);
    auto* pages = import.findChild<QStackedWidget*>();
    // The import does not finish at the first click but moves on to the page that asks for the
    // folder.
    ASSERT_EQ(pages->currentIndex(), 1);
    import.findChild<QLineEdit*>()->setText(dir_.filePath("vuota"));
    prompter_.answer(PromptAnswer::Ok);
    next(import);
    EXPECT_EQ(pages->currentIndex(), 1) << "stays on the folder";
    ASSERT_FALSE(prompter_.asked().empty());
    EXPECT_TRUE(prompter_.asked().back().text.startsWith("Impossibile trovare il file di configurazione"));
    // Still true because the wizard was not completed; the accepted one above has it false.
    EXPECT_TRUE(import.CancelSelected);
    EXPECT_EQ(import.Mode, 1);
}

// Gives the TEST_P cases above their engines; without it they would have no parameter to run with.
VELMARP_ON_BOTH_ENGINES(SessionTest);

// The option's name is matched in any case and at any position, and the user's name keeps its own
// capitals. Without the option the result is empty.
TEST(LoginCommandLine, UserArgumentInAnyCase) {
    EXPECT_EQ(UserFromCommandLine({"/user:Rossi", "altro"}), "Rossi");
    EXPECT_EQ(UserFromCommandLine({"-x", "/USER:bianchi"}), "bianchi");
    EXPECT_EQ(UserFromCommandLine({"-x"}), "");
}

}  // namespace
