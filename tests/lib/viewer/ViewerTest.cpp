/*
 * Exercises the viewer from statement check to window: a source text becomes one reading statement
 * or a refusal, the statement runs read-only, and the rows fill a grid whose menus offer actions
 * built from definitions. Keys of row actions are completed from the current row, then go to the
 * session's command function or to the components. Session services and the form hook handler are
 * global, so they must be set before a window uses them and cleared before the objects behind them
 * are destroyed.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "db/Connection.h"
#include "db/DbError.h"
#include "dialogs/SessionServices.h"
#include "forms/FormHooks.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPopups.h"
#include "support/ScriptedPrompter.h"
#include "viewer/ViewActions.h"
#include "viewer/ViewStatement.h"
#include "viewer/frmView.h"

namespace velmarp {
namespace {

// The code 4\2 contains the separator of action keys, which the menu tests need. The single quotes
// keep the codes as text.
void CreateClients(db::Connection& c) {
    c.execute("CREATE TABLE Clienti (Codice VARCHAR(10) PRIMARY KEY, Nome VARCHAR(40))");
    c.execute("INSERT INTO Clienti VALUES ('42', 'Rossi'), ('4\\2', 'Barra'), ('7', 'Verdi')");
}

int Count(db::Connection& c) { return int(c.query("SELECT COUNT(*) FROM Clienti").value(0).toInt()); }

// A semicolon counts only outside quotes and comments, and one at the very end is allowed. A first
// word of SELECT or WITH is not enough: a DELETE inside WITH and SELECT INTO write too, so both
// are refused. An unclosed quote or comment is refused as well, and a bare name turns into a
// SELECT over it.
TEST(ViewStatement, OnlyOneReadingStatementOrAStoredQueryName) {
    test::TestDatabase db(db::Engine::SQLite);
    struct Case {
        QString source;
        QString runs;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM Clienti", "SELECT * FROM Clienti"},
        {"  with x as (select 1 as n) select n from x;  ", "with x as (select 1 as n) select n from x;"},
        {"select 'a; delete from t' as t", "select 'a; delete from t' as t"},
        {"select 'it''s' -- ; drop table t", "select 'it''s' -- ; drop table t"},
        {"vClienti", "SELECT * FROM vClienti"},
        {"DELETE FROM Clienti", ""},
        {"SELECT 1; DELETE FROM Clienti", ""},
        {"WITH d AS (DELETE FROM Clienti RETURNING *) SELECT * FROM d", ""},
        {"select * into Copia from Clienti", ""},
        {"update Clienti set Nome = 'x'", ""},
        {"PRAGMA query_only = 0", ""},
        {"SELECT 'open", ""},
        {"select /* unterminated", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        QString refusal;
        EXPECT_EQ(ViewStatementOf(db.connection(), c.source, refusal), c.runs) << c.source.toStdString();
        // A reason is given exactly when no statement comes back, so a caller can rely on either
        // of the two.
        EXPECT_EQ(refusal.isEmpty(), !c.runs.isEmpty()) << c.source.toStdString();
    }
}

class ReadOnlyQuery : public ::testing::TestWithParam<db::Engine> {};

// The DELETE skips the text check on purpose, so the refusal has to come from the engine. The last
// DELETE proves that the connection is writable again even after the read-only query threw.
TEST_P(ReadOnlyQuery, TheEngineRefusesAWriteAndTheConnectionWritesAgainAfter) {
    test::TestDatabase db(GetParam());
    db::Connection& c = db.connection();
    CreateClients(c);
    EXPECT_EQ(QueryReadOnly(c, "SELECT Nome FROM Clienti ORDER BY Codice").recordCount(), 3);
    EXPECT_THROW(QueryReadOnly(c, "DELETE FROM Clienti"), db::DbError);
    EXPECT_EQ(Count(c), 3);
    c.execute("DELETE FROM Clienti WHERE Codice = '7'");
    EXPECT_EQ(Count(c), 2);
}

VELMARP_ON_BOTH_ENGINES(ReadOnlyQuery);

// Each line holds a key with parameters after "$", a caption and an image, and follows the three
// built-in entries; the final line break adds none. A parameter with "x:" names a column to read
// from the row and makes the action a context action, while one without it is a fixed segment.
TEST(ViewActions, ParametersTakeRowValuesButNeverAddSegments) {
    const auto actions = BuildViewActions("zaru\\servizi$x:codcli;Servizi del cliente;servizi\r\na$b,c;Altro;\r\n");
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[0].key, "grd2xls");
    EXPECT_EQ(actions[0].caption, "Esporta in E&xcel...");
    EXPECT_FALSE(actions[0].context);
    EXPECT_EQ(actions[1].key, "-");
    EXPECT_EQ(actions[2].key, "grdautosize");
    EXPECT_EQ(actions[3].caption, "Servizi del cliente");
    EXPECT_EQ(actions[3].imageKey, "servizi");
    EXPECT_TRUE(actions[3].context);
    // An empty value still leaves its backslash, so the number of segments stays the same. A
    // backslash or semicolon inside a value refuses the whole key, since the value could otherwise
    // pass for further segments.
    const std::vector<std::pair<Value, std::optional<QString>>> cases = {
        {Value(42), QString("zaru\\servizi\\42")},
        {Value(), QString("zaru\\servizi\\")},
        {Value("4\\..\\admin"), std::nullopt},
        {Value("4;x"), std::nullopt},
    };
    for (const auto& [value, key] : cases) {
        QString asked;
        EXPECT_EQ(ExpandActionKey(actions[3], [&](const QString& column) {
                      asked = column;
                      return value;
                  }),
                  key);
        EXPECT_EQ(asked, "codcli");
    }
    // The lookup answers nothing here, yet b and c appear, which shows that they are taken
    // literally.
    EXPECT_EQ(ExpandActionKey(actions[4], [](const QString&) { return Value(); }), QString("a\\b\\c"));
}

class Viewer : public ::testing::Test {
protected:
    // The row in Tabelle is the stored view that ViewName "CLI" finds: Desc gives the title, Memo1
    // the statement and Memo2 the action definitions. Desc is quoted because it is an SQL keyword.
    void SetUp() override {
        CreateClients(c());
        c().execute("CREATE TABLE Tabelle (Cat TEXT, Cod TEXT, \"Desc\" TEXT, Memo1 TEXT, Memo2 TEXT)");
        c().execute("INSERT INTO Tabelle VALUES ('VIEW', 'CLI', 'Clienti attivi', "
                    "'SELECT Codice, Nome FROM Clienti ORDER BY Codice', 'zaru\\servizi$x:codice;Servizi;servizi')");
        SetSessionServices({&c(), "Demo", "mario", {}, {}, {}, [this](const QString& key) { commands.push_back(key); }});
    }
    // The command function holds a pointer to this fixture, so it must be gone before the fixture
    // is.
    void TearDown() override { SetSessionServices({}); }
    db::Connection& c() { return db_.connection(); }

    test::TestDatabase db_{db::Engine::SQLite};
    std::vector<QString> commands;
};

// A row is inserted between two Init calls so that a second query would show as four rows. Only
// Refresh reads again.
TEST_F(Viewer, AStoredViewRunsOnceOnInitAndAgainOnRefresh) {
    auto* view = new frmView(c());
    view->ViewName = "CLI";
    view->Init();
    EXPECT_EQ(view->windowTitle(), "Visualizzatore - Clienti attivi");
    EXPECT_EQ(view->titleBar()->text(), " Clienti attivi");
    EXPECT_EQ(view->messageBar()->text(), "Righe: 3");
    EXPECT_TRUE(view->grid()->columnAt(0).readOnly);

    c().execute("INSERT INTO Clienti VALUES ('9', 'Neri')");
    view->Init();
    EXPECT_EQ(view->messageBar()->text(), "Righe: 3") << "an open viewer only comes forward";
    view->Refresh();
    EXPECT_EQ(view->messageBar()->text(), "Righe: 4");

    // Finds the displayed row by its code so that the test doesn't depend on the grid's sort
    // order; -1 means that the code is not shown. The column key is lower case although the column
    // is named Codice.
    auto rowOf = [&](const QString& code) {
        for (int r = 0; r < view->grid()->displayRowCount(); ++r)
            if (GridValue(*view->grid(), r, "codice").toText() == code) return r;
        return -1;
    };
    view->grid()->setCurrentCell(rowOf("42"), 0);
    auto entries = view->MenuEntries(true);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "zaru\\servizi\\42");
    view->RunAction(entries[0].key);
    EXPECT_EQ(commands, (std::vector<QString>{"zaru\\servizi\\42"}));
    // The key can't be completed for this row, so the entry is left out altogether instead of
    // being shown without effect.
    view->grid()->setCurrentCell(rowOf("4\\2"), 0);
    EXPECT_TRUE(view->MenuEntries(true).empty()) << "a value with a backslash offers no command";
    view->close();
}

// Components answering "ViewGetActions" and receiving the actions of their own.
class ViewComponents : public forms::FormHookHandler {
public:
    forms::HookAnswer raise(const QString&, QWidget*) override { return {}; }
    // The first element of an event is its name, the second the window. Returning 0 marks the
    // event as answered. Events are recorded before the name is tested, so actions sent later are
    // seen too. In the reply the first element yields no menu entry; the others hold key, caption,
    // image, parameters and a context flag, where trailing fields may be missing.
    int broadcast(const QVariantList& event, QVariant* reply) override {
        events.push_back(event);
        if (event.value(0).toString() != "ViewGetActions") return forms::NoExtensionAnswered;
        *reply = QVariantList{"ignorata", "activex\\scheda;Scheda;servizi;x:codice;1", "activex\\riepilogo;Riepilogo"};
        return 0;
    }
    std::vector<QVariantList> events;
};

TEST_F(Viewer, ComponentsAddTheirActionsAndReceiveThemWithTheWindow) {
    ViewComponents components;
    // The handler must be in place before Init, because Init asks the components for their
    // actions.
    forms::SetFormHookHandler(&components);
    auto* view = new frmView(c());
    view->ViewName = "CLI";
    view->Init();
    ASSERT_EQ(components.events.size(), 1u);
    EXPECT_EQ(components.events[0].value(1).value<QObject*>(), view);

    view->grid()->setCurrentCell(0, 0);
    const auto context = view->MenuEntries(true);
    // One entry comes from the stored view and one from the components. The component action
    // without a context flag appears in the window menu instead.
    ASSERT_EQ(context.size(), 2u);
    EXPECT_EQ(context[1].key, "activex\\scheda\\" + GridValue(*view->grid(), 0, "codice").toText());
    EXPECT_EQ(context[1].caption, "Scheda");
    const auto menu = view->MenuEntries(false);
    ASSERT_EQ(menu.size(), 5u);  // export, separator, column sizing, separator, the component's
    EXPECT_EQ(menu[3].key, "-");
    EXPECT_EQ(menu[4].key, "activex\\riepilogo");

    // The "activex" segment routes the action to the components: they receive the rest of the key
    // as event name together with the window, and the session's command function is not called.
    view->RunAction(menu[4].key);
    ASSERT_EQ(components.events.size(), 2u);
    EXPECT_EQ(components.events[1].value(0).toString(), "riepilogo");
    EXPECT_EQ(components.events[1].value(1).value<QObject*>(), view);
    EXPECT_TRUE(commands.empty());
    // The handler is a local object, so the global pointer is cleared before it goes out of scope.
    forms::SetFormHookHandler(nullptr);
    view->close();
}

TEST_F(Viewer, AStatementThatWritesIsRefusedAndNothingChanges) {
    test::ScriptedPrompter prompter;
    // The answer is queued first because the refusal is shown during Init.
    prompter.answer(PromptAnswer::Ok);
    auto* view = new frmView(c());
    view->ViewTitle = "Prova";
    // DataSource gives the statement directly, without a stored view, and still goes through the
    // same check.
    view->DataSource = "DELETE FROM Clienti";
    view->Init();
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith("Il visualizzatore esegue solo"));
    EXPECT_EQ(view->messageBar()->text(), "Righe: 0");
    EXPECT_EQ(Count(c()), 3);

    // With no result there are no columns to sort or filter, so those entries are disabled, while
    // copying stays available. The popup is dismissed by script because nobody is there to close
    // it.
    test::ScriptedPopups popups;
    popups.dismiss();
    view->ShowContextMenu();
    ASSERT_EQ(popups.shown().size(), 1u);
    for (const auto& entry : popups.shown()[0]) {
        if (entry.name.startsWith("pop\\ord") || entry.name.startsWith("pop\\filtr")) {
            EXPECT_FALSE(entry.enabled) << entry.name.toStdString();
        }
        if (entry.name == "pop\\copy") {
            EXPECT_TRUE(entry.enabled);
        }
    }
    view->close();
}

// The stored query leaves out code 7, so two of the three clients prove that its own condition was
// applied.
TEST_F(Viewer, ABareNameRunsAsAStoredQuery) {
    c().execute("CREATE VIEW vClienti AS SELECT Nome FROM Clienti WHERE Codice <> '7'");
    auto* view = new frmView(c());
    view->ViewTitle = "Vista";
    view->DataSource = "vClienti";
    view->Init();
    EXPECT_EQ(view->messageBar()->text(), "Righe: 2");
    EXPECT_EQ(view->grid()->columnAt(0).key, "nome");
    view->close();
}

}  // namespace
}  // namespace velmarp
