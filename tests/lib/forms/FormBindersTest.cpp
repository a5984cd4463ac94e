/*
 * Exercises the copying between a record and the widgets bound to its columns, in both directions,
 * plus a failing look-up and the zoom window over a plain text box. The fixture builds a window of
 * bound controls and a zone table; its tests open a row with zone(), pass window and row to the
 * binders, then read back the widgets or the saved row. The look-up connection and the zoom editor
 * are set as global pointers, so the tests that set them clear them before their objects go.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "FormTestSupport.h"
#include "RefZoneForm.h"
#include "db/LookupConnection.h"
#include "forms/CheckExistsAndFill.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "forms/ZoomEditor.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::forms {
namespace {

// A plain window bound to the zone table: what the binders copy, kind by kind.
class BoundWindow : public ::testing::Test {
protected:
    // Zone 0002 has an agent the combo box lists, a date and a set flag. Zone 0003 names agent
    // 0099, which no item holds, and keeps an empty date and the flag's default, so it serves the
    // empty cases.
    void SetUp() override {
        db::Connection& c = database.connection();
        test::CreateZoneTables(c);
        test::InsertAgents(c);
        test::InsertZone(c, "0002", "Nord", "0002");
        test::InsertZone(c, "0003", "Sud", "0099");
        c.execute("UPDATE Zone SET Attiva = ?, DataInizio = ? WHERE Codice = '0002'",
                  {Value(true), Value(QDate(2025, 6, 1))});
        const auto bind = [&](QWidget* w, const char* name, const char* column, const char* source = "zone") {
            SetControlName(w, name);
            SetBinding(w, column, source);
        };
        // The order of creation matters: ShowFormDataStopsAtAColumnTheRecordLacks expects the
        // description filled before the date fails and the agent not reached after it.
        bind(description = new QLineEdit(&window), "txtDescr", "Descrizione");
        bind(start = new QLineEdit(&window), "txtInizio", "DataInizio");
        bind(agent = new QComboBox(&window), "cboAgente", "CodAgente");
        agent->addItems({"0001", "0002"});
        bind(active = new QCheckBox(&window), "chkAttiva", "Attiva");
        bind(caption = new QLabel(&window), "lblCodice", "Codice");
        // Bound to the same column name but another source, so its text would change if the source
        // were ignored.
        bind(other = new QLineEdit(&window), "txtAltro", "Descrizione", "altra");
    }
    // Opens the row for editing and stands on it; a test that saves must still call edit() before
    // SaveFormData and update() after it.
    db::Recordset zone(const QString& code) {
        db::Recordset r = database.connection().openForEdit("Zone", "Codice = ?", {Value(code)});
        r.moveFirst();
        return r;
    }

    test::FixedToday today;
    test::TestDatabase database{db::Engine::SQLite};
    // Parent of the controls below, which it deletes with itself; the pointers own nothing.
    QWidget window;
    QLineEdit* description = nullptr;
    QLineEdit* start = nullptr;
    QComboBox* agent = nullptr;
    QCheckBox* active = nullptr;
    QLabel* caption = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(BoundWindow, ShowFormDataFillsTheControlsOfItsSourceOnly) {
    other->setText("intatto");
    // The source is given in capitals while the bindings say "zone": the match ignores case.
    ShowFormData(&window, zone("0002"), "ZONE");
    EXPECT_EQ(description->text(), "Nord");
    EXPECT_EQ(start->text(), "01/06/2025");
    EXPECT_EQ(agent->currentText(), "0002");
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(caption->text(), "0002");
    EXPECT_EQ(other->text(), "intatto");

    // A value no item holds leaves the combo box without a selection; an
    // empty date shows an empty field.
    ShowFormData(&window, zone("0003"), "zone");
    EXPECT_EQ(agent->currentIndex(), -1);
    EXPECT_EQ(start->text(), "");
    EXPECT_FALSE(active->isChecked());
}

TEST_F(BoundWindow, ShowFormDataStopsAtAColumnTheRecordLacks) {
    SetBinding(start, "DataFine", "zone");
    // Item 0 is "0001" while the record holds "0002", so a copy that went on past the failure
    // would move the selection.
    agent->setCurrentIndex(0);
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    ShowFormData(&window, zone("0002"), "zone");
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Visualizzazione dati (frmShow) - Campo [DataFine]");
    EXPECT_EQ(description->text(), "Nord");
    EXPECT_EQ(agent->currentIndex(), 0);  // after the failing control: untouched, not 0002
}

TEST_F(BoundWindow, SaveFormDataWritesEmptiedFieldsAsTheColumnTypeWantsAndStamps) {
    db::Recordset row = zone("0002");
    row.edit();
    description->setText("Nord-Ovest");
    // An emptied date must reach the table as null, not as empty text.
    start->clear();
    agent->setCurrentIndex(0);
    active->setChecked(false);
    // The name has 30 characters and the User column of the catalogue holds 20, so the stamp is
    // cut after "un utente dal nome m".
    ASSERT_TRUE(SaveFormData(&window, row, "zone", true, "un utente dal nome molto lungo"));
    row.update();
    const db::Recordset saved = database.connection().query("SELECT * FROM Zone WHERE Codice = '0002'");
    EXPECT_EQ(saved.text("Descrizione"), "Nord-Ovest");
    EXPECT_TRUE(saved.value("DataInizio").isNull());
    EXPECT_EQ(saved.text("CodAgente"), "0001");
    EXPECT_FALSE(saved.boolean("Attiva"));
    EXPECT_EQ(saved.text("User"), "un utente dal nome m");
    EXPECT_EQ(saved.integer("Mode"), 1);
}

// A number typed in a field bound to a number column is stored as typed
// numbers read: "1.250" is one thousand two hundred and fifty.
TEST_F(BoundWindow, SaveFormDataStoresTypedNumbersAsTheyRead) {
    auto* commission = new QLineEdit(&window);
    SetControlName(commission, "txtProvv");
    SetBinding(commission, "Provvigione", "zone");
    // A point followed by exactly three digits groups thousands, as in "1.250"; in "12.50" and
    // "0.1234" it is the decimal sign. Once a comma is present, as in "1.250,5", the comma is the
    // decimal sign.
    for (const auto& [typed, stored] : {std::pair{"1.250", "1250"}, {"1.500.000", "1500000"}, {"1.250,5", "1250.5"},
                                        {"12.50", "12.5"}, {"0.1234", "0.1234"}}) {
        SCOPED_TRACE(typed);
        // The row is opened afresh on each pass, since the pass before has already updated it.
        db::Recordset row = zone("0002");
        row.edit();
        commission->setText(typed);
        ASSERT_TRUE(SaveFormData(&window, row, "zone", false, QString()));
        row.update();
        EXPECT_EQ(database.connection().query("SELECT Provvigione FROM Zone WHERE Codice = '0002'").value(0).toDecimal(),
                  *Decimal8::parse(stored));
    }
}

TEST_F(BoundWindow, ALookupThatFailsIsReportedAndAnswersCode100) {
    db::SetLookupConnection(&database.connection());
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    description->setText("Nord");
    int code = 0;
    // The table Mancante does not exist, so the query itself fails; that has a code of its own,
    // apart from a query that finds no row.
    EXPECT_FALSE(CheckExistsAndFill(FillEditing, description, {"SELECT Nome FROM Mancante WHERE Codice = ?", {Value("Nord")}},
                                    code, "Nome", "txtAltro"));
    EXPECT_EQ(code, FieldLookupFailed);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Verifica esistenza dato in archivio");
    db::SetLookupConnection(nullptr);
}

TEST(SetGridEditLock, EditsTheFocusedTextBoxInTheZoomWindowUnlessItIsLocked) {
    test::TwoFieldWindow w;
    w.first->setText("testo breve");
    EXPECT_FALSE(SetGridEditLock());  // no zoom window installed
    test::ZoomStub zoom;
    SetZoomEditor(&zoom);
    zoom.answer = "testo lungo, riscritto";
    // The function takes no control: it works on the widget with the focus, which TwoFieldWindow
    // puts on the first box.
    EXPECT_TRUE(SetGridEditLock());
    EXPECT_EQ(w.first->text(), "testo lungo, riscritto");
    // An empty answer stands for a cancelled zoom window: the result is false and the text stays.
    zoom.answer.reset();
    EXPECT_FALSE(SetGridEditLock());
    EXPECT_EQ(w.first->text(), "testo lungo, riscritto");
    w.first->setReadOnly(true);
    EXPECT_FALSE(SetGridEditLock());
    // Two texts for three calls made with the stub installed: the read-only box was refused before
    // the window opened.
    EXPECT_EQ(zoom.shown, (QStringList{"testo breve", "testo lungo, riscritto"}));
    SetZoomEditor(nullptr);
}

}  // namespace
}  // namespace velmarp::forms
