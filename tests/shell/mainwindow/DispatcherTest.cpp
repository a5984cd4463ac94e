// The dispatcher over a table of keys: splitting and lower-casing, the known
// groups and views, zaru's views carried out under other groups, refused
// keys, views no subsystem registered, and failures inside a command.
#include <QHash>
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/RunningOperation.h"
#include "dispatch/Dispatcher.h"
#include "support/ScriptedPrompter.h"
#include "support/Refusals.h"

using namespace velmarp;

namespace {

// Runs the dispatcher on its own, with a table of levels in place of stored rights and recording
// lambdas in place of real commands. A key sent through RunCommand makes the dispatcher ask the
// fixture for levels, and a registered command then notes the key text and the rights it was
// handed. Tests fill levels_ first, queue an answer for each box they expect, send the key, and
// compare the records with the boxes shown. The records grow across calls, so tests that loop over
// cases clear what they compare or count from a saved size.
class DispatcherTest : public ::testing::Test {
protected:
    // The first callback answers every request for rights and notes the key asked for; a key
    // without a row reads as three empty strings, the same as a row holding an empty level. The
    // second only counts hint resets.
    DispatcherTest()
        : dispatcher_([this](const QString& key) {
              asked_ << key;
              return levels_.contains(key) ? QStringList{levels_.value(key), "", ""} : QStringList{"", "", ""};
          }, [this] { ++hintResets_; }) {
        // A view of "*" takes whatever view follows the group, so "documenti\\fatt" and
        // "window\\3" both arrive here although neither is registered by name.
        for (const char* gv : {"archivi\\clienti", "vendite\\statistiche", "documenti\\*", "window\\*",
                               "zaru\\gestioneincassi"}) {
            const QStringList parts = QString(gv).split('\\');
            dispatcher_.registerCommand(parts[0], parts[1], [this](const Command& c) {
                ran_ << c.key.text();
                rights_ = c.rights;
                return true;
            });
        }
    }

    // Built before the members its callbacks use, so those callbacks must not be called until the
    // fixture is fully constructed.
    Dispatcher dispatcher_;
    QHash<QString, QString> levels_;
    QStringList asked_, ran_, rights_;
    int hintResets_ = 0;
    test::ScriptedPrompter prompter_;
};

TEST_F(DispatcherTest, KeysReachTheirCommandOrAnswerAsTheProgramKnowsThem) {
    // Three outcomes without a run are told apart: an unknown group answers false, some
    // unregistered views answer true in silence, and others answer true after a box.
    // "zaru\\statistiche" runs, but the command receives "vendite\\statistiche".
    struct Case {
        const char* key;
        bool answer;
        const char* ran;      // the key the command received; empty: none ran
        const char* message;  // the box shown; empty: none
    } cases[] = {
        {"", true, "", ""},
        {"ARCHIVI\\Clienti\\C001", true, "archivi\\clienti\\c001", ""},
        {"documenti\\FATT\\2018\\a\\15", true, "documenti\\fatt\\2018\\a\\15", ""},
        {"zaru\\statistiche", true, "vendite\\statistiche", ""},
        {"window\\3", true, "window\\3", ""},
        {"nessuno\\clienti", false, "", ""},
        {"archivi\\fornitori\\f001", true, "", ""},
        {"magazzino\\causali", true, "", ""},
        {"zaru\\causali", true, "", ""},
        {"contab\\scadview\\c", true, "", "Funzione non ancora disponibile in questa versione del programma."},
        {"vendite\\provvigioni", true, "", "Funzione non ancora disponibile in questa versione del programma."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ran_.clear();
        if (*c.message) prompter_.answer(PromptAnswer::Ok);
        // The prompter keeps its boxes across rows, so each row is measured from the count before
        // its key is sent.
        const size_t boxes = prompter_.asked().size();
        EXPECT_EQ(dispatcher_.RunCommand(c.key), c.answer);
        // When nothing ran, value(0) gives a null QString, which compares equal to the empty text
        // in the table.
        EXPECT_EQ(ran_.value(0), QString(c.ran));
        if (*c.message) {
            ASSERT_EQ(prompter_.asked().size(), boxes + 1);
            EXPECT_EQ(prompter_.asked().back().text, c.message);
        } else {
            EXPECT_EQ(prompter_.asked().size(), boxes);
        }
    }
}

TEST_F(DispatcherTest, NoCommandStartsWhileARunHoldsTheConnection) {
    {
        // With two runs nested, the refusal must name the outer one, which the user started, not
        // the inner step.
        RunningOperation run("Generazione documenti da servizi");
        RunningOperation inner("Generazione scadenze documento");
        prompter_.answer(PromptAnswer::Ok);
        EXPECT_FALSE(dispatcher_.RunCommand("archivi\\clienti"));
        EXPECT_TRUE(ran_.isEmpty());
        ASSERT_EQ(prompter_.asked().size(), 1u);
        EXPECT_EQ(prompter_.asked().back().text,
                  "Operazione in corso (Generazione documenti da servizi): attendere che termini prima di eseguire "
                  "altri comandi.");
    }
    // Both runs ended with the block above, so the same key now passes.
    EXPECT_TRUE(dispatcher_.RunCommand("archivi\\clienti"));
    EXPECT_EQ(ran_, QStringList{"archivi\\clienti"});
}

TEST_F(DispatcherTest, ZaruViewsKeepTheRightsReadForZaruAndWindowsReadNone) {
    // Only the zaru key has a row, so "PRINT" reaching the command shows that the rights come from
    // the key as sent, not just from the view that carries it out.
    levels_.insert("zaru\\statistiche", "PRINT");
    EXPECT_TRUE(dispatcher_.RunCommand("zaru\\statistiche"));
    EXPECT_EQ(rights_, (QStringList{"PRINT", "", ""}));
    EXPECT_EQ(hintResets_, 1);

    // Emptied so that the check below proves no level was read for the window key; the reset count
    // staying at 1 shows that it leaves the hint alone too.
    asked_.clear();
    EXPECT_TRUE(dispatcher_.RunCommand("window\\0"));
    EXPECT_TRUE(asked_.isEmpty());
    EXPECT_EQ(hintResets_, 1);
}

// Either key at "none" refuses the alias. Otherwise the stricter level is handed on: "FULL" with
// "VIEW" gives "VIEW". An empty level sets no limit, so "EDIT" with an empty target stays "EDIT".
TEST_F(DispatcherTest, AnAliasIsHeldToBothKeysAndCarriesTheStricterLevel) {
    struct Case {
        const char* zaruLevel;
        const char* targetLevel;
        bool runs;
        const char* level;  // the level the command receives
    } cases[] = {
        {"FULL", "none", false, ""}, {"none", "FULL", false, ""}, {"FULL", "VIEW", true, "VIEW"},
        {"EDIT", "", true, "EDIT"},  {"", "PRINT", true, "PRINT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zaruLevel) + "/" + c.targetLevel);
        // Assigning the whole table drops the previous row's levels, which would otherwise mix
        // into this case.
        levels_ = {{"zaru\\statistiche", c.zaruLevel}, {"vendite\\statistiche", c.targetLevel}};
        ran_.clear();
        rights_.clear();
        if (!c.runs) prompter_.answer(PromptAnswer::Ok);
        EXPECT_EQ(dispatcher_.RunCommand("zaru\\statistiche"), c.runs);
        EXPECT_EQ(ran_, c.runs ? QStringList{"vendite\\statistiche"} : QStringList{});
        if (c.runs) EXPECT_EQ(rights_.value(0), c.level);
        else EXPECT_TRUE(test::IsRefusal(prompter_.asked().back().text)) << (prompter_.asked().back().text).toStdString();
    }
}

TEST_F(DispatcherTest, ALevelThatDoesNotOpenRefusesTheKeyFromAnyCaller) {
    // The denied key may be shorter than the one sent: "none" on "archivi\\clienti" also refuses
    // "archivi\\clienti\\c001", and letter case makes no difference.
    struct Case {
        const char* deniedKey;
        const char* sentKey;
    } cases[] = {
        {"archivi\\clienti", "archivi\\clienti\\c001"},
        {"archivi\\clienti", "Archivi\\Clienti"},
        // The menu entry carries an argument; the command reads group and view only.
        {"zaru\\gestioneincassi\\rptincassiriepilogo", "zaru\\gestioneincassi\\rptincassiriepilogo"},
        {"documenti\\fatt", "documenti\\fatt\\2018\\a\\15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentKey);
        levels_.clear();
        levels_.insert(c.deniedKey, "none");
        ran_.clear();
        prompter_.answer(PromptAnswer::Ok);
        EXPECT_FALSE(dispatcher_.RunCommand(c.sentKey));
        EXPECT_TRUE(ran_.isEmpty());
        EXPECT_TRUE(test::IsRefusal(prompter_.asked().back().text)) << (prompter_.asked().back().text).toStdString();
    }
    // A stored value that is no level refuses as "none" does.
    levels_ = {{"archivi\\clienti", "strano"}};
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(dispatcher_.RunCommand("archivi\\clienti\\c001"));
    EXPECT_TRUE(ran_.isEmpty());
    // An empty level passes, as do the other levels.
    levels_.clear();
    levels_.insert("archivi\\clienti", "");
    EXPECT_TRUE(dispatcher_.RunCommand("archivi\\clienti"));
    levels_.insert("archivi\\clienti", "VIEW");
    EXPECT_TRUE(dispatcher_.RunCommand("archivi\\clienti"));
    // Nothing had run before the two passing calls, so both the empty level and "VIEW" are counted
    // here.
    EXPECT_EQ(ran_.size(), 2);
}

// A key with arguments carries the strictest level of its forms, so a
// sub-key at "view" holds the window it opens to "view".
TEST_F(DispatcherTest, ASubKeyHandsItsStricterLevelToTheCommand) {
    levels_ = {{"zaru\\gestioneincassi", "FULL"}, {"zaru\\gestioneincassi\\rptincassiriepilogo", "VIEW"}};
    EXPECT_TRUE(dispatcher_.RunCommand("zaru\\gestioneincassi\\rptincassiriepilogo\\2026"));
    EXPECT_EQ(rights_.value(0), "VIEW");
    // The trailing 2 makes this a different sub-key. Levels apply to whole parts of a key, not to
    // a common beginning, so the "VIEW" row does not match and "FULL" remains.
    EXPECT_TRUE(dispatcher_.RunCommand("zaru\\gestioneincassi\\rptincassiriepilogo2"));
    EXPECT_EQ(rights_.value(0), "FULL");
}

// The row of all types is a fallback, not a further limit: "none" there with "EDIT" on the type
// gives "EDIT", whereas an alias would take the stricter of its two keys. Other groups ignore it.
TEST_F(DispatcherTest, ADocumentTypeWithoutARowOfItsOwnIsHeldToTheRowOfAllTypes) {
    struct Case {
        const char* allTypes;  // "documenti\0"
        const char* own;       // "documenti\fatt"; empty: no row
        const char* sentKey;
        const char* level;  // the level the editor receives; null: refused
    } cases[] = {
        {"none", nullptr, "documenti\\FATT", nullptr},
        {"none", nullptr, "documenti\\fatt\\2018\\a\\15", nullptr},
        {"VIEW", nullptr, "documenti\\fatt", "VIEW"},
        {"none", "EDIT", "documenti\\fatt", "EDIT"},
        {"FULL", "none", "documenti\\fatt\\2018\\a\\15", nullptr},
        {"none", nullptr, "archivi\\clienti", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.allTypes) + "/" + (c.own ? c.own : "-") + " " + c.sentKey);
        // The key ends in a backslash and the digit 0, not in a null character.
        levels_ = {{"documenti\\0", c.allTypes}};
        if (c.own) levels_.insert("documenti\\fatt", c.own);
        ran_.clear();
        rights_.clear();
        if (!c.level) prompter_.answer(PromptAnswer::Ok);
        const size_t boxes = prompter_.asked().size();
        // A null level means refused, while an empty string means the command runs with an empty
        // level; the tests on c.level are therefore on the pointer, not the text.
        EXPECT_EQ(dispatcher_.RunCommand(c.sentKey), c.level != nullptr);
        EXPECT_EQ(ran_.size(), c.level ? 1 : 0);
        if (c.level) {
            EXPECT_EQ(rights_.value(0), c.level);
            EXPECT_EQ(prompter_.asked().size(), boxes);
        } else {
            EXPECT_TRUE(test::IsRefusal(prompter_.asked().back().text)) << (prompter_.asked().back().text).toStdString();
        }
    }
}

TEST_F(DispatcherTest, AFailingCommandIsReportedAndRetriedOnRequest) {
    int calls = 0;
    // The first call throws and the queued Yes makes the dispatcher call the command again, so one
    // RunCommand gives two calls and answers true.
    dispatcher_.registerCommand("tools", "memo", [&calls](const Command&) -> bool {
        if (++calls == 1) throw AppError(3261, "Tabella bloccata");  // locked by another user: Yes retries
        return true;
    });
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(dispatcher_.RunCommand("tools\\memo"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(prompter_.asked().back().title, kCommandTitle);

    // Answered with Ok, the failure is reported without a retry, and RunCommand still answers
    // true: false is not the sign of a command that threw.
    dispatcher_.registerCommand("tools", "usrmgr", [](const Command&) -> bool { throw AppError(5, "Errore"); });
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_TRUE(dispatcher_.RunCommand("tools\\usrmgr"));
}

}  // namespace
