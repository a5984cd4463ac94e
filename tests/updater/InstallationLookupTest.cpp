/*
 * Exercises the updater's search for the installed program: its folder, its version, its base
 * database and the companies listed there. Installed builds a throwaway installation and hands
 * LookUpInstallation a LookupInput holding the settings store, the folder layout and a callback
 * that stands for the folder prompt. Most tests arrange files, settings and the INI first and then
 * run the look-up, since it reads what is on disk at that moment. A ScriptedPrompter in scope
 * supplies the answers and records the questions, so a test can also check that nothing was asked.
 * The last tests follow the stored server password and list companies on both database engines.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "Catalogues.h"
#include "InstallationLookup.h"
#include "db/DatabaseLocation.h"
#include "db/schema/DatabaseCreation.h"
#include "files/IniAccess.h"
#include "secrets/BaseDbPassword.h"
#include "secrets/FileSecretStore.h"
#include "support/DbTestSupport.h"
#include "support/PasswordCatcher.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;
using namespace velmarp::updater;

namespace {

// The assertion returns from this helper alone: a file that cannot be opened marks the test as
// failed, but the caller carries on.
void WriteFile(const QString& path, const QByteArray& content, bool executable = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Takes a flat list of code, name, code, name. The bound i + 1 < size keeps both reads in range,
// so an unpaired last code would be ignored.
void AddCompanies(db::Connection& base, const QStringList& codesAndNames) {
    for (int i = 0; i + 1 < codesAndNames.size(); i += 2)
        base.execute(QStringLiteral("INSERT INTO TabDitte (Codice_Ditta, Denominazione) VALUES (?, ?)"),
                     {codesAndNames[i], codesAndNames[i + 1]});
}

// Turns each company into one line such as "A01=Studio Rossi [x]", so that code, name, tick and
// order are compared in a single list.
QStringList Listed(const std::vector<InstalledCompany>& companies) {
    QStringList out;
    for (const InstalledCompany& c : companies)
        out << c.code + "=" + c.name + (c.selected ? " [x]" : " [ ]");
    return out;
}

// An installation in a temporary folder: the program file, its INI file and
// the user's own folders, with the main program's settings store beside them.
class Installed {
public:
    // The store is an INI file inside the temporary folder, so the tests do not touch the user's
    // real settings. It needs root_ to exist already, which the order of the members below
    // ensures.
    Installed() : store_(root_.filePath("settings.ini"), QSettings::IniFormat) {
        QDir().mkpath(program());
        WriteFile(QDir(program()).filePath("velmarp"), "#!/bin/sh\n", true);
    }
    QString program() const { return root_.filePath("opt/velmarp"); }
    QString userData() const { return root_.filePath("data"); }
    QString ini() const { return QDir(program()).filePath("VELMARP.INI"); }
    void setSettings(const QString& folder, const QString& version) {
        store_.setValue("Settings/Application path", folder);
        store_.setValue("Settings/Version", version);
    }
    // A base database with the companies, at the path.
    void makeBase(const QString& path, const QStringList& codesAndNames) {
        // The steps depend on each other: the empty database must exist before it is opened, and
        // the catalogue must create TabDitte before the companies are inserted.
        CreateEmptyDatabase(LocationSettings(path));
        auto base = db::OpenConnection(LocationSettings(path));
        db::CreateDatabase(*base, schema::BaseCatalogue());
        AddCompanies(*base, codesAndNames);
    }
    // The result points at store_ and its folder function captures this, so it must not be used
    // after the Installed object is gone. Without an argument chooseFolder is an empty function,
    // which suits look-ups that are not expected to ask.
    LookupInput input(std::function<std::optional<QString>()> choose = {}) {
        LookupInput in;
        in.store = &store_;
        in.foldersOf = [this](const QString& folder) {
            // A program folder the user cannot write: the INI copied to the user's folder, data there.
            return ProgramFolders(folder, "velmarp", root_.filePath("config"), userData(), false);
        };
        in.chooseFolder = std::move(choose);
        return in;
    }

private:
    QTemporaryDir root_;
    QSettings store_;
};

}  // namespace

TEST(InstallationLookupTest, TheMainProgramsSettingsLeadToItsBaseDatabaseAndCompanies) {
    Installed inst;
    inst.setSettings(inst.program(), "2.5.12");
    const QString base = QDir(inst.program()).filePath("archivi.db");
    // B02 is inserted before A01 on purpose: the expected list is in code order, so insertion
    // order would fail the comparison.
    inst.makeBase(base, {"B02", "Studio Bianchi", "A01", "Studio Rossi"});
    IniWrite("Percorsi", "Archivio_BASE", base, inst.ini());
    test::ScriptedPrompter prompts;

    const std::optional<Installation> found = LookUpInstallation(inst.input());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, inst.program());
    EXPECT_EQ(found->installedVersion, "2.5.12");
    EXPECT_EQ(found->baseLocation, base);
    EXPECT_EQ(Listed(found->companies), (QStringList{"A01=Studio Rossi [x]", "B02=Studio Bianchi [x]"}));
    // No answer was scripted, and none was needed: settings, INI and database agree, so the
    // look-up stays silent.
    EXPECT_TRUE(prompts.asked().empty());
}

// Without the settings the user is asked for the folder; the version stays
// unknown. Giving up ends the updater with a message.
TEST(InstallationLookupTest, WithoutSettingsTheFolderIsAskedAndGivingUpEndsTheUpdater) {
    for (const bool givesUp : {false, true}) {
        SCOPED_TRACE(givesUp);
        Installed inst;
        // No INI entry is written here, so the database is found by its default name in the folder
        // the user chose.
        inst.makeBase(QDir(inst.program()).filePath("dbdibase.db"), {"A01", "Studio Rossi"});
        test::ScriptedPrompter prompts;
        // An answer is queued just for the run that gives up, because only that one ends in a
        // message to dismiss.
        if (givesUp) prompts.answer(PromptAnswer::Ok);
        int asked = 0;
        const std::optional<Installation> found = LookUpInstallation(inst.input([&]() -> std::optional<QString> {
            ++asked;
            if (givesUp) return std::nullopt;
            return inst.program();
        }));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(found.has_value(), !givesUp);
        if (givesUp) {
            ASSERT_EQ(prompts.asked().size(), 1u);
            EXPECT_EQ(prompts.asked()[0].text, "Impossibile eseguire il programma di aggiornamento!");
        } else {
            // The version comes from the settings store and not from the chosen folder, so it
            // stays empty even though the look-up succeeds.
            EXPECT_EQ(found->installedVersion, "");
            EXPECT_EQ(Listed(found->companies), QStringList{"A01=Studio Rossi [x]"});
        }
    }
}

// A folder the settings name that is gone is asked for as if there were none.
TEST(InstallationLookupTest, AFolderThatIsGoneIsAskedFor) {
    Installed inst;
    // Resolves to "opt/sparita" beside the program folder, which is never created.
    inst.setSettings(inst.program() + "/../sparita", "2.5.12");
    inst.makeBase(QDir(inst.program()).filePath("dbdibase.db"), {});
    test::ScriptedPrompter prompts;
    int asked = 0;
    const auto found = LookUpInstallation(inst.input([&]() -> std::optional<QString> {
        ++asked;
        return inst.program();
    }));
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, inst.program());
    EXPECT_TRUE(found->companies.empty());  // an empty TabDitte: the list is empty, not a failure
}

// The folder the user types: it must hold an executable "velmarp"; one that
// does not exist is questioned first and then refused whatever the answer.
TEST(InstallationLookupTest, AChosenFolderIsAcceptedOnlyWhenItHoldsTheProgram) {
    QTemporaryDir dir;
    const QString upper = dir.filePath("upper"), plain = dir.filePath("plain"), notExec = dir.filePath("noexec");
    for (const QString& f : {upper, plain, notExec}) QDir().mkpath(f);
    // The upper-case name is accepted too, so the program file is matched without regard to case.
    WriteFile(upper + "/VELMARP", "x", true);
    WriteFile(plain + "/leggimi.txt", "x");
    WriteFile(notExec + "/velmarp", "x", false);
    const QString missing = dir.filePath("missing");
    const QString noProgram =
        "Impossibile trovare il file di programma di Velmar nella cartella selezionata! Selezionare un nuovo percorso.";
    const QString question = "Impossibile accedere alla cartella '" + missing +
                             "'!. La cartella non esiste oppure non si dispone dei diritti di accesso alla cartella. "
                             "Proseguire comunque?";
    struct Case {
        QString folder;
        std::vector<PromptAnswer> answers;
        bool accepted;
        QStringList texts;
    };
    // The answers also state how many boxes are expected. For the missing folder, No stops after
    // the question, while Yes leads on to the search for the program, which fails and shows the
    // second message.
    const std::vector<Case> cases{
        {upper, {}, true, {}},
        {plain, {PromptAnswer::Ok}, false, {noProgram}},
        {notExec, {PromptAnswer::Ok}, false, {noProgram}},
        {missing, {PromptAnswer::No}, false, {question}},
        {missing, {PromptAnswer::Yes, PromptAnswer::Ok}, false, {question, noProgram}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        test::ScriptedPrompter prompts;
        for (PromptAnswer a : c.answers) prompts.answer(a);
        EXPECT_EQ(AcceptChosenFolder(c.folder), c.accepted);
        QStringList texts;
        for (const PromptRequest& r : prompts.asked()) texts << r.text;
        EXPECT_EQ(texts, c.texts);
        if (!prompts.asked().empty()) {
            EXPECT_EQ(prompts.asked()[0].icon, PromptIcon::Warning);
            // Closing the question with Escape counts as No, so dismissing it does not carry on
            // with a folder that cannot be reached.
            if (c.folder == missing) EXPECT_EQ(prompts.asked()[0].escapeAnswer, PromptAnswer::No);
        }
    }
}

// The INI's base database when it exists; else "dbdibase.db" in the
// installation, then in the user's data folder.
TEST(InstallationLookupTest, TheBaseDatabaseIsLookedForWhereTheMainProgramKeepsIt) {
    struct Case {
        const char* name;
        bool iniKey, iniFileExists, inProgram, inData;
        const char* expected;  // "ini", "program", "data"
    };
    // Each row removes one candidate more, so the order of preference shows: with all three files
    // present the INI's wins, and with none the INI's path is still returned although nothing is
    // there.
    const std::vector<Case> cases{
        {"the INI's file", true, true, true, true, "ini"},
        {"INI names a missing file", true, false, true, false, "program"},
        {"INI without the key", false, false, true, true, "program"},
        {"only in the data folder", false, false, false, true, "data"},
        {"nowhere: the INI value stands", true, false, false, false, "ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installed inst;
        const QString iniBase = QDir(inst.program()).filePath("altrove.db");
        const QString programBase = QDir(inst.program()).filePath("dbdibase.db");
        const QString dataBase = QDir(inst.userData()).filePath("dbdibase.db");
        QDir().mkpath(inst.userData());
        // The INI always exists with an unrelated section, so the rows without the key test a
        // missing entry and not a missing file.
        WriteFile(inst.ini(), "[GENERALE]\r\nLISTA=119\r\n");
        if (c.iniKey) IniWrite("Percorsi", "Archivio_BASE", iniBase, inst.ini());
        // Empty files are enough, since the choice of location depends on whether a file exists
        // and not on what it holds.
        if (c.iniFileExists) WriteFile(iniBase, "");
        if (c.inProgram) WriteFile(programBase, "");
        if (c.inData) WriteFile(dataBase, "");
        const QString expected = QString(c.expected) == "ini" ? iniBase
                                 : QString(c.expected) == "program" ? programBase
                                                                    : dataBase;
        EXPECT_EQ(BaseDatabaseLocation(inst.input().foldersOf(inst.program())), expected);
    }
}

// A base database that cannot be read ends the updater with a warning and
// is left as it was; an old Access archive is never opened.
TEST(InstallationLookupTest, ABaseDatabaseThatCannotBeReadEndsTheUpdater) {
    struct Case {
        const char* name;
        const char* file;
        QByteArray content;
    };
    const std::vector<Case> cases{
        {"an old Access archive", "dbdibase.mdb", QByteArray("\0\1\0\0Standard Jet DB", 19)},
        {"not a database", "archivi.db", "questo non e' un archivio"},
        {"a database without TabDitte", "vuoto.db", {}},
        {"a missing file", "manca.db", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installed inst;
        inst.setSettings(inst.program(), "2.5.12");
        const QString path = QDir(inst.program()).filePath(c.file);
        if (QString(c.file) == "vuoto.db") {
            CreateEmptyDatabase(LocationSettings(path));
            // The connection is a temporary that ends with this statement, so it is closed before
            // the file's bytes are read for the comparison below.
            db::OpenConnection(LocationSettings(path))->execute("CREATE TABLE Altro (X INTEGER)");
        } else if (QString(c.file) != "manca.db")
            WriteFile(path, c.content);
        // None of the cases puts a "dbdibase.db" in the installation or the data folder, so the
        // INI's path stands even for the missing file, and the message names that path.
        IniWrite("Percorsi", "Archivio_BASE", path, inst.ini());
        QFile before(path);
        // A file that cannot be opened counts as empty content both here and after the look-up, so
        // the missing file passes through the same comparison.
        const QByteArray original = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        before.close();

        test::ScriptedPrompter prompts;
        prompts.answer(PromptAnswer::Ok);
        EXPECT_FALSE(LookUpInstallation(inst.input()));
        ASSERT_EQ(prompts.asked().size(), 1u);
        EXPECT_EQ(prompts.asked()[0].text, "Impossibile recuperare le aziende installate dall'archivio " + path);
        EXPECT_EQ(prompts.asked()[0].icon, PromptIcon::Warning);
        QFile after(path);
        EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), original);
        // Opening a SQLite database can create the file. This checks that a failed look-up leaves
        // no new, empty archive at the missing path.
        EXPECT_EQ(QFileInfo::exists(path), QString(c.file) != "manca.db");
    }
}

// A server password an earlier version stored, without the location it was
// stored for, belongs to the server location the updater first sends it to,
// as in the program: the INI's location weakened afterwards never gets it.
TEST(InstallationLookupTest, APasswordStoredByAnEarlierVersionStaysWithTheLocationItFirstServed) {
    QTemporaryDir secrets;
    // The opener is global to the process. It copies the folder's path, not the QTemporaryDir, so
    // the folder must live until the opener is reset at the end of the test.
    SetSecretStoreOpener([folder = secrets.path()] { return std::make_unique<FileSecretStore>(folder); });
    // The empty location reproduces a password saved without a record of the server it belongs to.
    SaveBaseDbPassword("segreta-del-server", QString());
    test::PasswordCatcher server;
    const QString plain = server.location("velmarp");
    Installed inst;
    inst.setSettings(inst.program(), "2.5.12");
    // Runs one look-up against the given location and returns just the passwords the server
    // received during it.
    const auto lookUp = [&](const QString& baseLocation) {
        LookupInput in = inst.input();
        // Written to the path that ProgramFolders reports, because the look-up reads the INI from
        // there. The installation's own INI is copied to the user's folder, so writing to the
        // original could leave the second call with the first location.
        IniWrite("Percorsi", "Archivio_BASE", baseLocation, in.foldersOf(inst.program()).iniFilePath());
        in.password = BaseDbPasswordSetting();
        in.passwordLocation = &BaseDbPasswordLocation;
        test::ScriptedPrompter prompts;
        prompts.answer(PromptAnswer::Ok);  // the server refuses every log-in
        // The catcher keeps adding to one list. Remembering its size and cutting from there leaves
        // out what earlier look-ups sent.
        const qsizetype before = server.passwords().size();
        EXPECT_FALSE(LookUpInstallation(in));
        return server.passwords().mid(before);
    };
    const QStringList first = lookUp(plain);
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(first.isEmpty());
    for (const QString& password : first) EXPECT_EQ(password, "segreta-del-server");
    // The first look-up has tied the password to this location, although the log-in itself was
    // refused.
    EXPECT_EQ(BaseDbPasswordLocation(QString()), plain);
    // The server is the same, but the changed query makes it a different location, so the stored
    // password is withheld and the recorded location stays as it was.
    EXPECT_FALSE(lookUp(plain + "?sslmode=disable").contains("segreta-del-server"));
    EXPECT_EQ(BaseDbPasswordLocation(QString()), plain);
    SetSecretStoreOpener({});
}

class InstalledCompaniesTest : public ::testing::TestWithParam<db::Engine> {};

TEST_P(InstalledCompaniesTest, TheCompaniesOfTheBaseDatabaseAreListedByCode) {
    test::TestDatabase base(GetParam());
    db::CreateDatabase(base.connection(), schema::BaseCatalogue());
    // Makes sure the first load sees a table without rows, whatever creating the database put
    // there.
    base.connection().execute("DELETE FROM TabDitte");
    const db::ConnectionSettings& s = base.settings();
    // LoadInstalledCompanies takes a single location text: a file path for SQLite, a URL for
    // PostgreSQL. The password is passed separately and is not part of the URL.
    const QString location = GetParam() == db::Engine::SQLite
                                 ? s.path
                                 : QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
                                       .arg(s.user, s.database, s.host)
                                       .arg(s.port);
    auto empty = LoadInstalledCompanies(location, s.password);
    // The result must hold a value even with no companies: an empty list means the table was read,
    // while no value means failure.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    AddCompanies(base.connection(), {"Z9", "Ultima", "A1", "Prima", "M5", "Mezzo"});
    auto listed = LoadInstalledCompanies(location, s.password);
    ASSERT_TRUE(listed);
    EXPECT_EQ(Listed(*listed), (QStringList{"A1=Prima [x]", "M5=Mezzo [x]", "Z9=Ultima [x]"}));
}

VELMARP_ON_BOTH_ENGINES(InstalledCompaniesTest);
