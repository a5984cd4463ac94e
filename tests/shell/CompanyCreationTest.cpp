// New companies made from an installed one, their settings and code change,
// deletion and backups, on both engines.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompaniesTestSupport.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"
#include "db/ArchiveBackup.h"
#include "companies/CompanyCode.h"
#include "companies/CompanyCreation.h"
#include "companies/CompanyDeletion.h"
#include "companies/CompanyRegistry.h"
#include "companies/CompanySettings.h"
#include "context/ConfigContabile.h"
#include "core/LocalDateTime.h"
#include "db/DatabaseUse.h"
#include "db/PostgresConnection.h"
#include "db/schema/SchemaVersion.h"
#include "session/AppSession.h"
#include "session/DatabaseLocation.h"
#include "session/InitialArchives.h"
#include "session/UserAccounts.h"

using namespace velmarp;
using velmarp::db::Engine;
using velmarp::test::CountRows;

namespace {

// Each test gets an installation of its own and a session of user rossi working in DEMO. The
// helpers fill in the form as the creation or the properties window would, and a test then changes
// the one field it is about.
class CompanyCreationTest : public ::testing::TestWithParam<Engine> {
protected:
    // The clock comes before the installation, because the demonstration archive takes its fiscal
    // year from the current date and the tests expect 2026.
    void SetUp() override {
        SetClock(&clock_);
        inst_ = std::make_unique<test::Installation>(GetParam());
        session_.IDAzienda = "DEMO";
        session_.UserName = "rossi";
    }
    // The installation goes first, while the clock it was built with is still set; the pointer to
    // clock_ must not outlive the fixture.
    void TearDown() override {
        inst_.reset();
        SetClock(nullptr);
    }
    // flagsOf combines the carry options as bits: kCarryCatalogue alone sets carryCatalogue and
    // leaves the other two false, and 0 asks for a company with neither parties, catalogue nor
    // full copy.
    CompanyForm newCompany(const QString& code, int flagsOf = 0) {
        CompanyForm f;
        f.code = code;
        f.name = "Studio " + code;
        f.archive = inst_->folder();
        f.reports = inst_->reportsFolder() + "/" + code;
        f.source = "DEMO";
        f.year = 2026;
        f.start = QDate(2026, 1, 1);
        f.end = QDate(2026, 12, 31);
        f.carryParties = flagsOf & kCarryParties;
        f.carryCatalogue = flagsOf & kCarryCatalogue;
        f.fullCopy = flagsOf & kFullCopy;
        return f;
    }
    // The properties window's form of an installed company, its code kept.
    CompanyForm propertiesOf(const QString& code, const QString& name) {
        CompanyForm f;
        f.mode = 1;
        // initialCode is the code the company is installed under. A test that renames the company
        // changes only code, so the two differ.
        f.initialCode = code;
        f.code = code;
        f.name = name;
        // Read from the base database, so the company must still be registered when the form is
        // built.
        f.archive = inst_->companyLocation(code);
        f.reports = inst_->reportsFolder() + "/" + code;
        return f;
    }
    // The context refers to session_, so what a save changes there can be checked afterwards. open
    // and openLocation describe the company the session has open; by default there is none.
    CompanyFormContext context(db::Connection* open = nullptr, const QString& openLocation = {}) {
        return {inst_->base(), inst_->baseLocation(), ServerPasswords(), session_, open, openLocation};
    }
    // A form that the check refuses never reaches the save. Both steps share one context, as they
    // do in the window.
    bool create(const CompanyForm& f) {
        CompanyFormContext ctx = context();
        return CompanyFormDataOK(f, ctx) && SaveCompanyForm(f, ctx);
    }

    FixedClock clock_{LocalDateTime(QDate(2026, 3, 15), QTime(9, 30))};
    std::unique_ptr<test::Installation> inst_;
    AppSession session_;
};

TEST_P(CompanyCreationTest, NewCompanyFromDemoKeepsReferenceDataAndOpensForItsCreator) {
    test::ScriptedPrompter prompter;  // nothing to ask
    ASSERT_TRUE(create(newCompany("NUOVA", kCarryCatalogue)));
    EXPECT_EQ(session_.NextLoginCompany, "NUOVA");

    const auto record = FindCompany(inst_->base(), "NUOVA");
    ASSERT_TRUE(record);
    // Compared as locations and not as text, since the same database can be written in more than
    // one way.
    EXPECT_TRUE(SameLocation(record->archive, inst_->newCompanyLocation("NUOVA")));
    EXPECT_TRUE(QFileInfo(inst_->reportsFolder() + "/NUOVA").isDir());  // its own reports folder
    // Access is given to the Administrator and to the user who made the company, the session's
    // rossi.
    for (const char* user : {"Administrator", "rossi"}) {
        bool listed = false;
        for (const UserCompany& c : UserCompanies(inst_->base(), user)) listed |= c.code == "NUOVA";
        EXPECT_TRUE(listed) << user;
    }

    auto company = inst_->openCompany("NUOVA");
    EXPECT_EQ(CountRows(*company, "MovMagTestata"), 0);
    // The catalogue was carried over.
    EXPECT_EQ(CountRows(*company, "Articoli"), CountRows(*inst_->openCompany("DEMO"), "Articoli"));
    // Without this the comparison above would also hold if both catalogues were empty.
    EXPECT_GT(CountRows(*company, "Articoli"), 0);
    EXPECT_EQ(CountRows(*company, "Tabelle", "Cat IN ('NN', 'UPD')"), 0);
    EXPECT_EQ(CountRows(*company, "Tabelle", "Cat = 'TP'"), CountRows(*inst_->openCompany("DEMO"), "Tabelle", "Cat = 'TP'"));
    // The registrations' and the accounting movements' counters, started again.
    EXPECT_EQ(CountRows(*company, "Contatori"), 2);
    EXPECT_EQ(CountRows(*company, "Contatori", "CTEsercizio = 1 AND CTUltimoNumero = 0"), 2);
    EXPECT_EQ(CountRows(*company, "ProtContatIVA", "poanno = 1 AND poultimonumero = 0"), 1);
    // DEMO has a row for year 1 with number 7 and one for year 2 with number 2. Only year 1
    // remains, counting from 0 again.
    EXPECT_EQ(CountRows(*company, "ProtContatIVA"), 1);
    // The VAT credit of 100 seeded in DEMO belongs to its own books and must not pass to the new
    // company.
    EXPECT_EQ(CountRows(*company, "COMPOSIVA", "siivacreditoap = 0"), 1);
    db::Recordset year = company->query("SELECT * FROM TbEsercizi ORDER BY escznum");
    ASSERT_EQ(year.recordCount(), 1);
    // The last day before the first year starts: 2026-01-01 gives 2025-12-31.
    EXPECT_EQ(year.dateTime("esczdatstareivavendite").date(), QDate(2025, 12, 31));
    EXPECT_EQ(year.text("CodVal"), "EUR");

    // A new session opens the company as a later login would. The prompter above has no answers
    // queued, so loading must find the settings complete.
    AppSession opened;
    opened.IDAzienda = "NUOVA";
    ConfigContabile c;
    CaricaConfigContabile(*company, opened, c, inst_->folder());
    EXPECT_EQ(opened.DesAzienda, "Studio NUOVA");
    EXPECT_EQ(c.Esercizio, 1);
    EXPECT_EQ(c.AnnoEsercizio, 2026);
    // Nothing is left under a temporary name.
    EXPECT_FALSE(DatabaseExists(LocationSettings(inst_->newCompanyLocation("NUOVA_creating"))));
    // A creation on the server works under a name ending in _creating, one on files under the
    // extension .creating; both are looked for on either engine.
    EXPECT_FALSE(QFile::exists(inst_->newCompanyLocation("NUOVA") + ".creating"));
}

TEST_P(CompanyCreationTest, FullCopyKeepsEveryDatumButResetsTheCompanyRow) {
    test::ScriptedPrompter prompter;
    ASSERT_TRUE(create(newCompany("NUOVA", kFullCopy)));
    auto company = inst_->openCompany("NUOVA");
    EXPECT_EQ(CountRows(*company, "MovMagTestata"), 1);
    EXPECT_EQ(CountRows(*company, "TbEsercizi"), 2);
    // The two seeded counters, at 5 and 3, and one that the demonstration archive brings itself. A
    // creation without full copy would have set them back to 0.
    EXPECT_EQ(CountRows(*company, "Contatori", "CTUltimoNumero > 0"), 3);
    db::Recordset ditta = company->query("SELECT * FROM Ditta");
    ASSERT_EQ(ditta.recordCount(), 1);
    EXPECT_EQ(ditta.text("DtCodice_Ditta"), "NUOVA");
    // The company row is the exception in a full copy: it takes the new code, and the address of
    // the source is not kept.
    EXPECT_EQ(ditta.text("DtIndirizzo"), "");
    EXPECT_EQ(ditta.integer("DtNumeroEsercizio"), 1);
}

// The new database and its registration are one creation: a registration the
// base database refuses (here a reports folder longer than it keeps) leaves no
// database behind, so the same code can be created again at once.
TEST_P(CompanyCreationTest, ARefusedRegistrationLeavesNoDatabaseBehind) {
    const QString location = inst_->newCompanyLocation("NUOVA");
    CompanyForm form = newCompany("NUOVA");
    // Five names of 60 characters and four separators add 304 characters to the reports folder.
    // Each single name is short enough for a file system, so it is the total length that gets
    // refused.
    form.reports = inst_->reportsFolder() + "/" + QStringList(5, QString(60, QLatin1Char('r'))).join("/");
    {
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        EXPECT_FALSE(create(form));
        // A single message shows that the form passed its check and that the save itself failed.
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].title, "Salvataggio impostazioni azienda");
        EXPECT_FALSE(FindCompany(inst_->base(), "NUOVA"));
        EXPECT_FALSE(DatabaseExists(LocationSettings(location)));
    }
    test::ScriptedPrompter prompter;  // no question about an archive already there
    // A database left over from the first attempt would raise the question whether to replace it,
    // for which no answer is queued.
    ASSERT_TRUE(create(newCompany("NUOVA")));
    EXPECT_TRUE(FindCompany(inst_->base(), "NUOVA"));
}

// The copy takes the source's tables and columns as this program knows them:
// a source of another schema version (an older one not yet upgraded, whose
// renamed columns would be left behind, or a newer one, whose new columns
// would be) is refused as the session refuses to open it, and nothing is made.
TEST_P(CompanyCreationTest, ASourceOfAnotherSchemaVersionIsNotCopied) {
    // Taken from the catalogue, so the cases stay one version below and one above when the schema
    // moves on.
    const int current = schema::CompanyCatalogue().version;
    const struct {
        int version;
        const char* message;
    } cases[] = {
        {current - 1, "L'archivio dell'azienda sorgente DEMO deve essere aggiornato: eseguire il programma di "
                      "aggiornamento."},
        {current + 1, "L'archivio dell'azienda sorgente DEMO è stato aggiornato da una versione più recente del "
                      "programma: installare la nuova versione."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The connection lives only for this statement, so the source is not held open during the
        // creation.
        db::WriteSchemaVersion(*inst_->openCompany("DEMO"), c.version);
        test::ScriptedPrompter prompter;
        // The first answer closes the message about the version, the second the general one that
        // the company could not be created.
        prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
        EXPECT_FALSE(create(newCompany("NUOVA", kFullCopy)));
        ASSERT_EQ(prompter.asked().size(), 2u);
        EXPECT_EQ(prompter.asked()[0].text, c.message);
        EXPECT_EQ(prompter.asked()[1].text, "Impossibile creare la nuova azienda NUOVA");
        EXPECT_FALSE(FindCompany(inst_->base(), "NUOVA"));
        EXPECT_FALSE(DatabaseExists(LocationSettings(inst_->newCompanyLocation("NUOVA"))));
    }
    // With the version put back the same request succeeds, which shows that nothing else stood in
    // its way.
    db::WriteSchemaVersion(*inst_->openCompany("DEMO"), current);
    test::ScriptedPrompter prompter;
    EXPECT_TRUE(create(newCompany("NUOVA", kFullCopy)));
}

// The properties window of a company another workstation removed meanwhile:
// saving it writes nothing (no access row for a company no longer there) and
// says the company is gone, instead of reporting the save as done.
TEST_P(CompanyCreationTest, PropertiesOfACompanyRemovedMeanwhileAreNotSaved) {
    {
        test::ScriptedPrompter prompter;
        ASSERT_TRUE(create(newCompany("NUOVA")));
    }
    // The creation above set this to NUOVA. Emptied here, it shows at the end that the refused
    // save did not set it again.
    session_.NextLoginCompany.clear();
    // The form is filled before the rows disappear, like a window that was already open;
    // propertiesOf could not find the archive afterwards.
    const CompanyForm f = propertiesOf("NUOVA", "Altro nome");
    inst_->base().execute("DELETE FROM TabDitte WHERE Codice_Ditta = 'NUOVA'");
    inst_->base().execute("DELETE FROM TbUtenti2 WHERE Codice_Ditta_UT2 = 'NUOVA'");
    CompanyFormContext ctx = context();
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(CompanyFormDataOK(f, ctx) && SaveCompanyForm(f, ctx));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.endsWith("L'azienda NUOVA non risulta più installata."))
        << prompter.asked()[0].text.toStdString();
    EXPECT_FALSE(FindCompany(inst_->base(), "NUOVA"));
    EXPECT_EQ(CountRows(inst_->base(), "TbUtenti2", "Codice_Ditta_UT2 = 'NUOVA'"), 0);
    EXPECT_TRUE(session_.NextLoginCompany.isEmpty());
}

// Three stages on one database, each relying on the registrations the previous one left. It is
// deleted only in the last stage, when a single registration is left, no session has it open and
// the user answers Yes.
TEST_P(CompanyCreationTest, DeletionAsksFirstAndKeepsADatabaseOthersUse) {
    {
        test::ScriptedPrompter prompter;
        ASSERT_TRUE(create(newCompany("NUOVA")));
    }
    const QString location = inst_->companyLocation("NUOVA");
    {
        // Another registration pointing at the same database: no question, the database stays.
        inst_->base().execute("INSERT INTO TabDitte (Codice_Ditta, Denominazione, PercorsoMDB) VALUES ('ALTRA', 'A', ?)",
                              {Value(location)});
        test::ScriptedPrompter prompter;
        EXPECT_EQ(EliminaAzienda(inst_->base(), "ALTRA", ServerPasswords(), QString(), inst_->baseLocation()), 0);
        EXPECT_FALSE(FindCompany(inst_->base(), "ALTRA"));
        EXPECT_TRUE(DatabaseExists(LocationSettings(location)));
    }
    {
        // The session's open company: unregistered, its database kept without a question.
        inst_->base().execute("INSERT INTO TabDitte (Codice_Ditta, Denominazione, PercorsoMDB) VALUES ('ALTRA', 'A', ?)",
                              {Value(location)});
        test::ScriptedPrompter prompter;
        // The fourth argument is the location of the company the session has open. Here it is the
        // very database of NUOVA, while the other stages pass an empty text.
        EXPECT_EQ(EliminaAzienda(inst_->base(), "NUOVA", ServerPasswords(), location, inst_->baseLocation()), 0);
        EXPECT_TRUE(DatabaseExists(LocationSettings(location)));
    }
    {
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Yes);
        EXPECT_EQ(EliminaAzienda(inst_->base(), "ALTRA", ServerPasswords(), QString(), inst_->baseLocation()), 0);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_TRUE(prompter.asked()[0].text.startsWith("Procedere anche con l'eliminazione del file archivio"));
        EXPECT_FALSE(DatabaseExists(LocationSettings(location)));
        // The access rows go with the registrations, so no user is left with a company that no
        // longer exists.
        EXPECT_EQ(CountRows(inst_->base(), "TbUtenti2", "Codice_Ditta_UT2 IN ('NUOVA', 'ALTRA')"), 0);
    }
}

// The base database is never a company's archive: the properties window
// refuses it, and a registration that names it (made before, or by hand) is
// removed without offering to delete the base database with it.
TEST_P(CompanyCreationTest, TheBaseDatabaseIsNeverTakenOrDeletedAsACompanysArchive) {
    {
        // An otherwise valid form of DEMO, so the archive is the only thing to refuse.
        CompanyForm f = propertiesOf("DEMO", "Studio Demo");
        f.archive = inst_->baseLocation();
        CompanyFormContext ctx = context();
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        EXPECT_FALSE(CompanyFormDataOK(f, ctx));
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].text, "L'archivio specificato è l'archivio di base e non può essere l'archivio di "
                                            "un'azienda.");
    }
    // Inserted by SQL because the window would refuse it, as just checked.
    inst_->base().execute("INSERT INTO TabDitte (Codice_Ditta, Denominazione, PercorsoMDB) VALUES ('ALTRA', 'A', ?)",
                          {Value(inst_->baseLocation())});
    test::ScriptedPrompter prompter;  // no question about the file
    EXPECT_EQ(EliminaAzienda(inst_->base(), "ALTRA", ServerPasswords(), QString(), inst_->baseLocation()), 0);
    EXPECT_FALSE(FindCompany(inst_->base(), "ALTRA"));
    EXPECT_TRUE(DatabaseExists(LocationSettings(inst_->baseLocation())));
    EXPECT_TRUE(FindCompany(inst_->base(), "DEMO"));
}

// A database another session holds open is never removed under it: the whole
// deletion is refused after the question about the file, with the message
// the creation gives for a database in use, and the company stays installed.
TEST_P(CompanyCreationTest, DeletionIsRefusedWhileAnotherSessionHasTheDatabaseOpen) {
    {
        test::ScriptedPrompter prompter;
        ASSERT_TRUE(create(newCompany("NUOVA")));
    }
    const QString location = inst_->companyLocation("NUOVA");
    {
        // Stands for the other workstation: the connection stays open until the end of this block,
        // through the whole attempt to delete.
        auto otherWorkstation = inst_->openCompany("NUOVA");
        test::ScriptedPrompter prompter;
        // Yes agrees to delete the file, Ok closes the message that refuses it.
        prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
        EXPECT_NE(EliminaAzienda(inst_->base(), "NUOVA", ServerPasswords(), QString(), inst_->baseLocation()), 0);
        ASSERT_EQ(prompter.asked().size(), 2u);
        EXPECT_EQ(prompter.asked()[1].text, "L'archivio " + location + " è in uso e non può essere eliminato.");
        EXPECT_EQ(prompter.asked()[1].title, "Eliminazione azienda");
        EXPECT_TRUE(FindCompany(inst_->base(), "NUOVA"));
        // The rows of the Administrator and of rossi, both still there: the refusal comes before
        // anything is removed from the base database.
        EXPECT_EQ(CountRows(inst_->base(), "TbUtenti2", "Codice_Ditta_UT2 = 'NUOVA'"), 2);
        EXPECT_TRUE(DatabaseExists(LocationSettings(location)));
        EXPECT_EQ(CountRows(*otherWorkstation, "Ditta", "DtCodice_Ditta = 'NUOVA'"), 1);  // its session goes on
    }
    // Once that session has ended, the company goes with its database.
    ASSERT_FALSE(db::DatabaseInUse(LocationSettings(location), std::chrono::seconds(30)));
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);
    EXPECT_EQ(EliminaAzienda(inst_->base(), "NUOVA", ServerPasswords(), QString(), inst_->baseLocation()), 0);
    EXPECT_FALSE(FindCompany(inst_->base(), "NUOVA"));
    EXPECT_FALSE(DatabaseExists(LocationSettings(location)));
}

TEST_P(CompanyCreationTest, BackupIsNamedByTheTimeAndRestoresTheData) {
    const QString location = inst_->companyLocation("DEMO");
    const QString backup = BackupDatabase(location, QString(), inst_->folder());
    if (GetParam() == Engine::SQLite) {
        // The stamp is the fixed clock, 2026-03-15 09:30:00, written as 260315_093000. On SQLite
        // the backup lies beside the database, and the folder argument plays no part in its name.
        EXPECT_EQ(backup, location + ".260315_093000.bkp");
        // A second backup in the same second replaces the first.
        EXPECT_EQ(BackupDatabase(location, QString(), inst_->folder()), backup);
        const int64_t kept = CountRows(*inst_->openCompany("DEMO"), "Tabelle");
        {
            // The block closes this connection before the file is removed and replaced below.
            auto demo = inst_->openCompany("DEMO");
            demo->execute("DELETE FROM Tabelle");
        }
        // QFile::copy does not overwrite an existing file, so the database has to go first.
        ASSERT_TRUE(QFile::remove(location));
        ASSERT_TRUE(QFile::copy(backup, location));
        EXPECT_EQ(CountRows(*inst_->openCompany("DEMO"), "Tabelle"), kept);
        return;
    }
    const db::ConnectionSettings s = LocationSettings(location);
    // A server database has no file to lie beside, so its backup goes to the given folder under
    // the database name.
    EXPECT_EQ(backup, QDir(inst_->folder()).filePath(s.database + ".260315_093000.bkp"));
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // pg_dump begins its custom format with these five letters, and pg_restore needs that format
    // or another archive one; it does not read plain SQL.
    EXPECT_EQ(file.read(5), "PGDMP");  // the custom format
    file.close();
    db::ConnectionSettings restored = s;
    // Cuts _demo off and appends _restored, so co4711_1_dbdibase_demo becomes
    // co4711_1_dbdibase_restored. The installation drops that name too when it ends.
    restored.database = s.database.left(s.database.size() - QString("_demo").size()) + "_restored";
    db::DropPostgresDatabase(s, restored.database);
    db::CreatePostgresDatabase(s, restored.database);
    QProcess restore;
    // Runs the pg_restore program found on the path, with a list of arguments and no shell in
    // between. With --no-owner the restored objects belong to the connecting user.
    restore.start("pg_restore", {"--no-owner", "--host", s.host, "--port", QString::number(s.port), "--username", s.user,
                                 "--dbname", restored.database, backup});
    ASSERT_TRUE(restore.waitForFinished(60000));
    // waitForFinished only tells that the program ended, so the row count is what proves the
    // restore; the error output explains a difference.
    EXPECT_EQ(CountRows(*db::OpenConnection(restored), "Tabelle"), CountRows(*inst_->openCompany("DEMO"), "Tabelle"))
        << restore.readAllStandardError().toStdString();
}

VELMARP_ON_BOTH_ENGINES(CompanyCreationTest);

// The refusals that protect existing data, on files.
class CompanyRefusalTest : public CompanyCreationTest {};

// In each case a database already lies where NUOVA would be created. The first two must be
// refused; in the last two the user decides between keeping it and replacing it.
TEST_P(CompanyRefusalTest, ExistingDatabasesAreNeverTakenOrOverwrittenUnasked) {
    struct Case {
        const char* name;
        bool registeredToOther;
        bool inUse;
        std::optional<PromptAnswer> overwrite;  // the answer to the question, when it is asked
        // Answering No does not cancel the creation: the company is registered on the existing
        // database, with its data. Hence saved is true for both answers and only markerKept
        // differs.
        bool saved;
        bool markerKept;
    };
    const Case cases[] = {
        {"registered to another company", true, false, std::nullopt, false, true},
        {"open by a session", false, true, std::nullopt, false, true},
        {"unregistered, kept on No", false, false, PromptAnswer::No, true, true},
        {"unregistered, replaced on Yes", false, false, PromptAnswer::Yes, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = inst_->newCompanyLocation("NUOVA");
        // The row with the code MARK identifies the old database: as long as it is found there,
        // the contents were not replaced.
        CreateDemoCompanyArchive(LocationSettings(target), "MARK");
        std::unique_ptr<db::Connection> holder;
        if (c.inUse) holder = db::OpenConnection(LocationSettings(target));
        if (c.registeredToOther)
            inst_->base().execute("INSERT INTO TabDitte (Codice_Ditta, Denominazione, PercorsoMDB) VALUES ('ALTRA', 'A', ?)",
                                  {Value(target)});
        test::ScriptedPrompter prompter;
        if (c.overwrite)
            prompter.answer(*c.overwrite);
        else
            prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);  // the refusal, then "Impossibile creare"
        EXPECT_EQ(create(newCompany("NUOVA")), c.saved);
        // Every queued answer was used, so the expected question or refusals really appeared.
        EXPECT_EQ(prompter.pending(), 0);
        EXPECT_EQ(bool(FindCompany(inst_->base(), "NUOVA")), c.saved);
        // The connection of the case in use has to close before the database is dropped at the end
        // of the round.
        holder.reset();
        EXPECT_EQ(CountRows(*db::OpenConnection(LocationSettings(target)), "Ditta", "DtCodice_Ditta = 'MARK'"),
                  c.markerKept ? 1 : 0);
        // All cases share one installation, so registrations and database are removed to give the
        // next case the same start.
        inst_->base().execute("DELETE FROM TabDitte WHERE Codice_Ditta IN ('NUOVA', 'ALTRA')");
        DropDatabase(LocationSettings(target));
    }
}

TEST_P(CompanyRefusalTest, BadRequestsAndFailuresLeaveNothingBehind) {
    const QString target = inst_->newCompanyLocation("NUOVA");
    {
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        // The code becomes part of a file name, so one with a path in it must be refused before
        // any location is made from it.
        EXPECT_FALSE(create(newCompany("../NUOVA")));
        EXPECT_TRUE(prompter.asked()[0].text.contains("lettere, cifre"));
    }
    {
        // A source database that cannot be read: the half-built copy goes away.
        const QString broken = QDir(inst_->folder()).filePath("ROTTA.db");
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 equal bytes do not begin with the header of an SQLite file, so reading the source
        // fails although the file exists and is registered.
        f.write(QByteArray(8192, 'x'));
        f.close();
        inst_->base().execute("INSERT INTO TabDitte (Codice_Ditta, Denominazione, PercorsoMDB) VALUES ('ROTTA', 'R', ?)",
                              {Value(broken)});
        CompanyForm form = newCompany("NUOVA");
        form.source = "ROTTA";
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::No).answer(PromptAnswer::Ok);
        EXPECT_FALSE(create(form));
        EXPECT_TRUE(prompter.asked().back().text.startsWith("Impossibile creare la nuova azienda NUOVA"));
        EXPECT_FALSE(QFile::exists(target));
        // The copy is built under the .creating name, so neither that file nor the final one may
        // remain.
        EXPECT_FALSE(QFile::exists(target + ".creating"));
        EXPECT_FALSE(FindCompany(inst_->base(), "NUOVA"));
    }
    {
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        // DEMO_P is registered, but the installation never creates its database: the registration
        // alone makes the code taken.
        EXPECT_FALSE(create(newCompany("DEMO_P")));
        EXPECT_EQ(prompter.asked()[0].text, "Attenzione: l'azienda specificata risulta già esistente!");
    }
    // A year of more than four digits (the window proposes no dates for it) is no calendar year.
    for (int year : {0, 20266}) {
        SCOPED_TRACE(year);
        CompanyForm form = newCompany("NUOVA");
        // The dates stay those of 2026 and valid, so the year alone is what gets refused.
        form.year = year;
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        EXPECT_FALSE(create(form));
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].text, "Specificare l'anno e le date di inizio e fine del primo esercizio.");
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST_P(CompanyRefusalTest, CodeChangeMovesEveryUsersAccessWithIt) {
    // Gives DEMO a second user beside the Administrator, which makes two access rows to move.
    inst_->base().execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2) VALUES ('rossi', 'DEMO')");
    auto demo = inst_->openCompany("DEMO");
    CompanyForm f = propertiesOf("DEMO", "Studio Uno");
    f.code = "DEMO_P";
    // DEMO is passed as the company the session has open, so the save has to update its company
    // row and the session along with the registration.
    CompanyFormContext ctx = context(demo.get(), f.archive);
    {
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
        // The same form is refused three times, each time for another reason: DEMO_P belongs to
        // another company, STUDIO 1 contains a space, and the reports folder manca does not exist.
        EXPECT_FALSE(CompanyFormDataOK(f, ctx));  // taken
        f.code = "STUDIO 1";
        EXPECT_FALSE(CompanyFormDataOK(f, ctx));  // not a file name
        f.code = "STUDIO1";
        f.reports = inst_->folder() + "/manca";
        EXPECT_FALSE(CompanyFormDataOK(f, ctx));
        EXPECT_EQ(prompter.asked()[2].text, "Il percorso specificato non è corretto!");
    }
    f.reports = inst_->reportsFolder() + "/DEMO";
    test::ScriptedPrompter prompter;
    // The code is still STUDIO1 from the block above; with an existing reports folder nothing is
    // left to refuse.
    ASSERT_TRUE(CompanyFormDataOK(f, ctx));
    ASSERT_TRUE(SaveCompanyForm(f, ctx));
    // The session must follow the new code, or it would go on asking for a company that is no
    // longer registered.
    EXPECT_EQ(session_.IDAzienda, "STUDIO1");
    EXPECT_FALSE(FindCompany(inst_->base(), "DEMO"));
    // Both access rows carry the new code and also the new name, which is stored in each of them.
    EXPECT_EQ(CountRows(inst_->base(), "TbUtenti2", "Codice_Ditta_UT2 = 'STUDIO1' AND Denominazione_UT2 = 'Studio Uno'"), 2);
    EXPECT_EQ(CountRows(inst_->base(), "TbUtenti2", "Codice_Ditta_UT2 = 'DEMO'"), 0);
    EXPECT_EQ(CountRows(*demo, "Ditta", "DtCodice_Ditta = 'STUDIO1'"), 1);
}

// These tests look for their results with QFile, so they run on SQLite only. The tests of the
// parent class are not repeated, because googletest registers each TEST_P under the class it
// names.
INSTANTIATE_TEST_SUITE_P(SQLite, CompanyRefusalTest, ::testing::Values(Engine::SQLite), test::EngineTestName);

TEST(CompanyCodeTest, OnlyFileNameSafeCodesOfTenCharacters) {
    // Ten characters pass and eleven do not. The accented letter is read as UTF-8 and counts as
    // one character, so it is refused for what it is and not for the length.
    const std::pair<const char*, bool> cases[] = {{"DEMO", true},     {"az_01-b", true},   {"ABCDEFGHIJ", true},
                                                  {"ABCDEFGHIJK", false}, {"", false},     {"A B", false},
                                                  {"../X", false},    {"A.B", false},      {"àb", false}};
    for (const auto& [code, valid] : cases) EXPECT_EQ(IsValidCompanyCode(QString::fromUtf8(code)), valid) << code;
}

// The stamp is year, month and day, then hour, minute and second, two digits each: five past
// midnight and nine seconds on 1 December 2009 gives 091201_000509.
TEST(BackupNameTest, FullPathStampAndExtension) {
    EXPECT_EQ(BackupFileName("/dati/AZ01.db", LocalDateTime(QDate(2024, 1, 31), QTime(15, 45, 0))),
              "/dati/AZ01.db.240131_154500.bkp");
    EXPECT_EQ(BackupFileName("/dati/AZ01.db", LocalDateTime(QDate(2009, 12, 1), QTime(0, 5, 9))),
              "/dati/AZ01.db.091201_000509.bkp");
    // From a server location only the database name is used, placed in the given folder; user and
    // host do not appear in the file name.
    EXPECT_EQ(BackupTarget("postgresql://u@host/base_az01", "/dati", LocalDateTime(QDate(2024, 1, 31), QTime(15, 45))),
              "/dati/base_az01.240131_154500.bkp");
}

}  // namespace
