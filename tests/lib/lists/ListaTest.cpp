/*
 * Drives the lookup list and the Lista function that opens it, over a small SQLite table. A
 * ScopedModalRunner receives each modal dialog in place of a user: its lambda sends keys to the
 * grid or search box and returns the dialog's result, so the checks inside it run during the call
 * that opened the list. The LookupList fixture points the session's settings at a store in the
 * same database, which is how a search column or a width passes from one list to the next. Other
 * tests cover the range filter dialog, the column headings and the calendar.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "../grid/GridTestData.h"
#include "dialogs/Dialog.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/SessionServices.h"
#include "dialogs/frmUI.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldTableForm.h"
#include "forms/FormControls.h"
#include "grid/DataGrid.h"
#include "grid/FlexGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "grid/UserSettingsStore.h"
#include "lists/ListCaptions.h"
#include "lists/Lista.h"
#include "lists/frmList2.h"
#include "support/CutCells.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"

namespace velmarp {
namespace {

// sendEvent delivers at once, so the widget has handled the key when this returns and the event
// can live on the stack. No key release follows.
void Press(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
}

// Qt's key codes for letters and digits equal their upper-case character codes, so 'r' is sent as
// key 0x52 with the text "r". The text keeps the case that was asked for.
void Type(QWidget* target, const QString& text) {
    for (const QChar c : text) Press(target, c.toUpper().unicode(), QString(c));
}

// Walks the rows in display order and skips hidden ones, so one comparison checks both the sorting
// and the filter.
QStringList Shown(DataGrid& grid, const QString& column) {
    QStringList out;
    for (int r = 0; r < grid.displayRowCount(); ++r)
        if (!grid.isRowHidden(r)) out << GridValue(grid, r, column).toText();
    return out;
}

// The rows are chosen for their edge cases: names that differ only in case or share a beginning, a
// NULL name, the number 12 twice, and 120, which contains 12.
class LookupList : public ::testing::Test {
protected:
    void SetUp() override {
        db::Connection& c = db_.connection();
        test::CreateUsrSettings(c);
        c.execute("CREATE TABLE Clienti (Codice TEXT PRIMARY KEY, Nome TEXT, Numero INTEGER)");
        c.execute("INSERT INTO Clienti VALUES ('C1', 'Verdi', 12), ('C2', 'rossi anna', 7), ('C3', 'Bianchi', 12), "
                  "('C4', 'Rossi Mario', 120), ('C5', NULL, 3), ('C6', 'ROSSINI', 1)");
        // The lambdas capture the fixture, so TearDown has to clear the services before the
        // fixture is destroyed.
        SetSessionServices({&c, "Demo", "mario", [this](const QString& k, const QString& i) { return store_.get(k, i); },
                            [this](const QString& k, const QString& i, const QString& v) { store_.save(k, i, v); },
                            {}, {}});
    }
    void TearDown() override { SetSessionServices({}); }

    db::Recordset Rows() { return db_.connection().query("SELECT Codice, Nome, Numero FROM Clienti ORDER BY Codice"); }

    test::TestDatabase db_{db::Engine::SQLite};
    // Declared after db_ because it is built from that connection.
    UserSettingsStore store_{db_.connection(), "mario"};
};

// Plain text moves the current row to the first name that starts with it, while a leading percent
// sign hides the rows that do not contain the rest. Both ignore case.
TEST_F(LookupList, TypingJumpsWithoutCaseAndAPercentFilters) {
    frmList2 list;
    list.RecordSource = Rows();
    list.Title = "Clienti";
    list.BrowseField = "Nome";
    list.FieldsName = "codice, numero";
    ScopedModalRunner runner([&](QDialog&) {
        DataGrid& grid = *list.grid();
        EXPECT_EQ(list.searchLabel()->text(), "Ricerca per [nome]");
        EXPECT_EQ(Shown(grid, "nome"), (QStringList{"", "Bianchi", "rossi anna", "Rossi Mario", "ROSSINI", "Verdi"}));
        // Keys sent to the grid end up in the search box, so typing works wherever the focus is.
        Type(&grid, "ros");
        EXPECT_EQ(list.searchBox()->text(), "ros");
        EXPECT_EQ(GridValue(grid, grid.currentRowIndex(), "nome").toText(), "rossi anna");
        // Added to the "ros" already there, this makes "rossi m", which passes over "rossi anna".
        Type(list.searchBox(), "si m");
        EXPECT_EQ(GridValue(grid, grid.currentRowIndex(), "nome").toText(), "Rossi Mario");
        EXPECT_EQ(GridVisibleRowCount(grid), 6) << "typing moves, it does not filter";

        list.searchBox()->setText("%SSI");
        EXPECT_EQ(Shown(grid, "nome"), (QStringList{"rossi anna", "Rossi Mario", "ROSSINI"}));
        // Three presses take away "SSI" and leave the percent sign alone, which matches all six
        // rows, the one with a NULL name included.
        Press(&grid, Qt::Key_Backspace);
        Press(&grid, Qt::Key_Backspace);
        Press(&grid, Qt::Key_Backspace);
        EXPECT_EQ(list.searchBox()->text(), "%");
        EXPECT_EQ(Shown(grid, "nome").size(), 6);

        Press(&grid, Qt::Key_F8);  // the list key: the next column
        EXPECT_EQ(list.searchLabel()->text(), "Ricerca per [numero]");
        EXPECT_EQ(list.searchBox()->text(), "");
        list.searchBox()->setText("%12");
        // Sorted because two rows with the same number have no order that matters here.
        QStringList twelve = Shown(grid, "codice");
        twelve.sort();
        EXPECT_EQ(twelve, (QStringList{"C1", "C3"})) << "numbers match whole, 120 is not 12";
        // Puts the current row on C3, since Return takes the current row and C1 matches the filter
        // as well.
        for (int r = 0; r < grid.displayRowCount(); ++r)
            if (GridValue(grid, r, "codice").toText() == "C3") grid.setCurrentCell(r, 0);
        Press(&grid, Qt::Key_Return);
        return 1;
    });
    ASSERT_TRUE(list.ShowList());
    // Fields are found by name without regard to case, or by a position that counts from 1:
    // FieldsName is "codice, numero", so 2 is numero. A name or position outside that list gives
    // an empty value.
    EXPECT_EQ(list.GetData(Value("CODICE")).toText(), "C3");
    EXPECT_EQ(list.GetData(Value(2)).toInt(), 12);
    EXPECT_TRUE(list.GetData(Value("nome")).isEmpty()) << "not among the returned fields";
    EXPECT_TRUE(list.GetData(Value(3)).isEmpty());
}

TEST_F(LookupList, ACaptionReopensOnItsLastSearchColumnOrderAndWidths) {
    {
        // This list lives in its own block so that it and its runner are gone before the second
        // list opens. What the second one shows then comes from the store.
        frmList2 list;
        list.RecordSource = Rows();
        list.Title = "Clienti";
        ScopedModalRunner runner([&](QDialog& d) {
            d.show();
            EXPECT_EQ(list.searchLabel()->text(), "Ricerca per {selezionare una colonna}");
            // Emitting the header's signal stands for a click on the third column, numero. The
            // first click makes it the search column.
            emit list.grid()->horizontalHeader()->sectionClicked(2);
            emit list.grid()->horizontalHeader()->sectionClicked(2);  // again: descending
            list.grid()->setColumnWidth(1, 210);
            Press(list.grid(), Qt::Key_Escape);
            return 0;
        });
        EXPECT_FALSE(list.ShowList());
    }
    // Escape cancels the choice, yet the layout is saved. The width is stored as 15 units for each
    // pixel: 210 pixels become 3150.
    EXPECT_EQ(store_.get("Layout\\Clienti\\Browse", "BrowseFieldKey"), "numero");
    EXPECT_EQ(store_.get("Layout\\Clienti\\Browse", "BrowseFieldSort"), "2");
    EXPECT_EQ(store_.get("Layout\\Clienti", "Nome"), "3150");
    EXPECT_FALSE(store_.get("Layout", "ListWidth").isEmpty());

    frmList2 again;
    again.RecordSource = Rows();
    again.Title = "Clienti";
    again.BrowseField = "nome";  // the saved search column wins
    ScopedModalRunner runner([&](QDialog&) {
        EXPECT_EQ(again.searchLabel()->text(), "Ricerca per [numero]");
        // The descending order was saved along with the column, so the numbers run from 120 down
        // to 1.
        EXPECT_EQ(Shown(*again.grid(), "numero"), (QStringList{"120", "12", "12", "7", "3", "1"}));
        EXPECT_EQ(again.grid()->columnAt(1).width, 3150);
        // F10 drops the search column. The empty key checked after closing shows that this is
        // saved too.
        Press(again.searchBox(), Qt::Key_F10);
        EXPECT_EQ(again.searchLabel()->text(), "Ricerca per {selezionare una colonna}");
        return 0;
    });
    again.ShowList();
    EXPECT_EQ(store_.get("Layout\\Clienti\\Browse", "BrowseFieldKey"), "");
}

// Field names and target names are matched by position, so Codice goes to txtCodice and Nome to
// txtNome. The targets are looked up by control name from the asking control, which is why the
// boxes share a window.
TEST_F(LookupList, ListaWritesTheChosenRowIntoTheTargetsAndGuardsItsCases) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* code = new QLineEdit(&window);
    auto* name = new QLineEdit(&window);
    layout->addWidget(code);
    layout->addWidget(name);
    forms::SetControlName(code, "txtCodice");
    forms::SetControlName(name, "txtNome");
    name->setText("vecchio");

    // The runner captures these by reference. Changing them between calls steers what the same
    // lambda types, how it closes the list and which box it expects the search text from.
    int lists = 0;
    QString choose = "c5";
    bool confirm = true;
    QLineEdit* asking = code;
    ScopedModalRunner runner([&](QDialog& d) {
        auto* list = dynamic_cast<frmList2*>(&d);
        // The runner is handed whatever dialog opens, so anything other than the list is closed
        // with 0.
        if (!list) return 0;
        ++lists;
        EXPECT_EQ(list->windowTitle(), "Lista");
        EXPECT_EQ(list->searchBox()->text(), asking->text()) << "the search starts from the asking box";
        list->searchBox()->clear();
        Type(list->grid(), choose);
        Press(list->grid(), confirm ? Qt::Key_Return : Qt::Key_Escape);
        return confirm ? 1 : 0;
    });
    ASSERT_TRUE(Lista(code, "Clienti", "Codice,Nome", "txtCodice,txtNome", -1, -1, "", "codice"));
    EXPECT_EQ(code->text(), "C5");
    EXPECT_EQ(name->text(), "") << "a Null field writes the empty text";

    choose = "c3";
    InstallLookupWindows();
    // Goes through the opener that InstallLookupWindows registered instead of calling Lista
    // directly. Only Nome is returned, so only txtNome changes.
    forms::FieldList field{"SELECT Codice, Nome FROM Clienti ORDER BY Codice", "Nome", "txtNome", "", "codice"};
    EXPECT_TRUE(forms::OpenFieldList(code, field));
    EXPECT_EQ(name->text(), "Bianchi");

    code->setReadOnly(true);
    EXPECT_FALSE(Lista(code, "Clienti", "Codice", "txtCodice", -1, -1, "", ""));
    // The count is still 2, from the two earlier calls, so the refusal came before any dialog.
    EXPECT_EQ(lists, 2) << "a locked box gets no list";

    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    confirm = false;
    asking = name;
    // A bar between two names is not handled as a source: a prompt says so and the list opens
    // without rows.
    EXPECT_FALSE(Lista(name, "Clienti|Altro", "Codice", "txtCodice", -1, -1, "", ""));
    EXPECT_EQ(lists, 3) << "the list opens empty";
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "DA CONVERTIRE");

    // A statement concatenating with "||" is read as it stands.
    confirm = true;
    choose = "c2";
    EXPECT_TRUE(Lista(name, "SELECT Codice, Nome || '!' AS Nome FROM Clienti ORDER BY Codice", "Nome", "txtNome", -1,
                      -1, "", "codice"));
    EXPECT_EQ(name->text(), "rossi anna!");
    // Still the one prompt from the earlier call, so the doubled bar was not taken for a
    // separator.
    EXPECT_EQ(prompter.asked().size(), 1u);
    // The opener is global and would otherwise stay installed for the tests that follow.
    forms::SetFieldListOpener({});
}

// A grid target is written as control:column, and the row comes from the first number passed to
// Lista, so 1 fills the second row of the data grid. The flex grid finds its columns by the names
// given with setColname.
TEST_F(LookupList, ListaWritesIntoGridCellsAndAnswersFalseWhenAChoiceCannotLand) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new DataGrid(&window);
    auto* flex = new FlexGrid(&window);
    layout->addWidget(grid);
    layout->addWidget(flex);
    forms::SetControlName(grid, "grd");
    forms::SetControlName(flex, "flx");
    AddGridColumn(*grid, "codice", "Codice", 900);
    AddGridColumn(*grid, "nome", "Nome", 900);
    grid->setDataArray(ValueGrid(2, 2));
    flex->setRows(3);
    flex->setCols(2);
    flex->setColname(0, "codice");
    flex->setColname(1, "nome");

    ScopedModalRunner runner([&](QDialog& d) {
        auto* list = dynamic_cast<frmList2*>(&d);
        if (!list) return 0;
        list->searchBox()->clear();
        Type(list->grid(), "c3");
        Press(list->grid(), Qt::Key_Return);
        return 1;
    });
    EXPECT_TRUE(Lista(grid, "Clienti", "Codice,Nome", "grd:codice,grd:nome", 1, 0, "", "codice"));
    EXPECT_EQ(GridValue(*grid, 1, "codice").toText(), "C3");
    EXPECT_EQ(GridValue(*grid, 1, "nome").toText(), "Bianchi");
    EXPECT_TRUE(Lista(flex, "Clienti", "Codice,Nome", "flx:codice,flx:nome", 2, 0, "", "codice"));
    EXPECT_EQ(flex->TextMatrix(2, 1), "Bianchi");

    // A target that is not there: the choice did not land, whatever else was written.
    EXPECT_FALSE(Lista(grid, "Clienti", "Codice,Nome", "grd:codice,grd:manca", 0, 0, "", "codice"));
    EXPECT_FALSE(Lista(flex, "Clienti", "Codice,Nome", "flx:codice,txtManca", 1, 0, "", "codice"));
    EXPECT_FALSE(Lista(flex, "Clienti", "Nome", "txtManca", 1, 0, "", "codice"));
}

// InstallLookupWindows also registers the range dialog, so both registrations are undone at the
// end. Both ends of the range count: of 12, 7, 12, 120, 3 and 1, the values from 7 to 12 belong to
// C1, C2 and C3.
TEST_F(LookupList, TheRangeDialogServesTheGridsAdvancedFilter) {
    InstallLookupWindows();
    DataGrid grid;
    db::Recordset rows = Rows();
    BindGrid(grid, rows);
    ScopedModalRunner runner([&](QDialog& d) {
        // The cast is to a reference, so a dialog of another type throws instead of being passed
        // over.
        auto& range = dynamic_cast<Dialog&>(d);
        EXPECT_EQ(range.Datatype, 5);
        range.txt(0)->setText("7");
        range.txt(1)->setText("12");
        range.accept();
        return 1;
    });
    QString description;
    EXPECT_TRUE(PopupAction("pop\\filtri", grid, "numero", {}, description));
    EXPECT_EQ(Shown(grid, "codice"), (QStringList{"C1", "C2", "C3"}));
    EXPECT_EQ(description, "Numero compreso tra 7 e 12");
    forms::SetFieldListOpener({});
    SetFilterRangeDialog({});
}

// A capital after a small letter starts a new word, which is then written small, and an underscore
// becomes a space. A run of capitals stays together: in "IDFattura" the last capital, followed by
// small letters, begins the next word and gives "ID fattura". Digits do not split, and the first
// letter is made a capital.
TEST(ListCaptions, ANameReadsAsWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"PartitaIVA", "Partita IVA"},         {"CodiceFiscale", "Codice fiscale"}, {"Codice_IVA", "Codice IVA"},
        {"IDFattura", "ID fattura"},           {"DataDoc", "Data doc"},             {"Ragione sociale", "Ragione sociale"},
        {"CAP", "CAP"},                        {"descrizione", "Descrizione"},      {"Telefono1", "Telefono1"},
        {"Descrizione_Banca", "Descrizione banca"}, {"ragione sociale", "Ragione sociale"},
    };
    for (const auto& [name, words] : cases) EXPECT_EQ(NameInWords(name), words) << name;
}

// A list opened from a window with a field table: an alias is the list's own
// caption, a column read by its name takes the caption of the window's field
// bound to it, any other heading is its name in words; every value of the
// rows shows whole and the columns fill the list.
TEST_F(LookupList, ListaHeadsItsColumnsWithCaptionsAndShowsTheirValuesWhole) {
    // A form with just enough overrides to be created; the test uses it for its field table alone.
    class ClientForm : public forms::FieldTableForm {
    public:
        using FieldTableForm::FieldTableForm;
        void Init() override {}
        void ShowData() override {}
        bool SaveData() override { return false; }
        bool DataOK() override { return false; }
    };
    // One name far longer than the others puts the column widths to the test.
    db_.connection().execute("UPDATE Clienti SET Nome = 'Studio associato di consulenza del lavoro e tributaria' "
                             "WHERE Codice = 'C2'");
    // The ampersand and the closing colon belong to a label on a form and do not appear in the
    // heading.
    ClientForm form({forms::FieldSpec("txt(1)", "&Nominativo cliente:").bound("Nome")});
    auto* code = new QLineEdit(&form);
    forms::SetControlName(code, "txtCodice");
    QStringList headings;
    ScopedModalRunner runner([&](QDialog& d) {
        auto* list = dynamic_cast<frmList2*>(&d);
        if (!list) return 0;
        // The list has to be shown before measuring, since the viewport gets its real width from
        // the layout.
        d.show();
        DataGrid& grid = *list->grid();
        int columns = 0;
        for (int c = 0; c < grid.columnCount(); ++c) {
            headings << grid.model()->headerData(c, Qt::Horizontal).toString();
            columns += grid.columnWidth(c);
        }
        EXPECT_EQ(test::CutCells(&grid, 10), QStringList());
        // Two pixels of difference are allowed between the sum of the columns and the viewport.
        EXPECT_LE(std::abs(columns - grid.viewport()->width()), 2) << columns << " of " << grid.viewport()->width();
        return 0;
    });
    Lista(code, "SELECT Codice AS \"Codice cliente\", Nome, Numero AS NumeroCivico, Codice AS CodiceFiscale, "
                "Numero FROM Clienti ORDER BY Codice",
          "Nome", "txtCodice", -1, -1, "Clienti", "");
    EXPECT_EQ(headings, (QStringList{"Codice cliente", "Nominativo cliente", "Numero civico", "Codice fiscale", "Numero"}));
}

// The word "calendar" as source opens frmUI instead of a list. No fields or targets are given, so
// the date goes into the asking box, day first.
TEST_F(LookupList, TheCalendarSourceDropsACalendar) {
    QLineEdit box;
    ScopedModalRunner runner([&](QDialog& d) {
        auto& calendar = dynamic_cast<frmUI&>(d);
        calendar.calendar()->setSelectedDate(QDate(2024, 3, 15));
        calendar.accept();
        return 1;
    });
    EXPECT_TRUE(Lista(&box, "calendar", {}, {}, -1, -1, {}, {}));
    EXPECT_EQ(box.text(), "15/03/2024");
}

}  // namespace
}  // namespace velmarp
