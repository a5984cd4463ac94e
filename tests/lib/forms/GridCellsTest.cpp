// Checks, values, look-ups, the zoom editor and lists reach the cells of both
// grid kinds, as they reach a text box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include "FormTestSupport.h"
#include "db/LookupConnection.h"
#include "forms/CheckExistsAndFill.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/GridCells.h"
#include "forms/DataForm.h"
#include "forms/FieldError.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "forms/ZoomEditor.h"
#include "grid/DataGrid.h"
#include "grid/FlexGrid.h"
#include "grid/GridHelpers.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"

namespace velmarp {
namespace {

// A data window that does nothing of its own: the checks and look-ups find
// their targets through it.
class GridForm : public QWidget, public forms::DataForm {
public:
    // The operations do nothing and those that answer say false, except Validate, which accepts
    // what it is given so that it never stands in the way of a check.
    void Init() override {}
    void Clear() override {}
    void ShowData() override {}
    bool SaveData() override { return false; }
    bool DataOK() override { return false; }
    bool Delete() override { return false; }
    bool Validate(int, QWidget*, int, int) override { return true; }
    void Lookup(QWidget*, int&, int, int) override {}
    void Exec(const QString&, const Value&, int) override {}
    void Browse(QWidget*, int, int) override {}
};

// A shown window with a list grid "grd" (codice, data, des and a read-only
// totale) over two data rows, and an editable grid "flx" (heading row and
// three rows; codice, data, des and a locked totale).
struct GridWindow {
    // Both grids get the same four columns in the same order, so column numbers 0 to 3 mean the
    // same in each. The rows differ: the list grid counts its two data rows from 0, while row 0 of
    // the editable grid is the heading and its data starts at 1.
    GridWindow() {
        auto* layout = new QVBoxLayout(&window);
        // This name becomes the window part of the full control key, in lower case:
        // "frmprova.flx:data".
        window.setObjectName("frmProva");
        grd = new DataGrid(&window);
        flx = new FlexGrid(&window);
        layout->addWidget(grd);
        layout->addWidget(flx);
        forms::SetControlName(grd, "grd");
        forms::SetControlName(flx, "flx");
        for (const char* key : {"codice", "data", "des"}) AddGridColumn(*grd, key, key, 900);
        AddGridColumn(*grd, "totale", "Totale", 900, AlignRight, {}, true);
        // Four columns by two rows, in that order; the column count has to agree with the four
        // columns added above.
        grd->setDataArray(ValueGrid(4, 2));
        flx->setRows(4);
        flx->setCols(4);
        const char* names[] = {"codice", "data", "des", "totale"};
        for (int c = 0; c < 4; ++c) {
            flx->setColname(c, names[c]);
            flx->setColCaption(c, QString(names[c]).toUpper());
        }
        flx->setColLocked(3, true);
        // Starts on the first row below the heading.
        flx->MoveTo(1, 0);
        test::ShowActive(&window);
    }
    GridForm window;
    DataGrid* grd = nullptr;
    FlexGrid* flx = nullptr;
};

TEST(GridCells, KeysValuesAndChecksReachTheCellsOfBothKinds) {
    test::FixedToday today;
    GridWindow w;
    EXPECT_EQ(forms::KindOf(w.grd), forms::ControlKind::Grid);
    EXPECT_EQ(forms::ControlKey(w.grd, 2), "grd:des");
    EXPECT_EQ(forms::ControlKey(w.flx, 1, true), "frmprova.flx:data");

    // Written by key; a column or a row that is not there takes nothing and says so.
    struct Write {
        const char* key;
        int row;
        bool written;
    };
    // The capitals of "grd:DES" still find the column des. The refused cases are an unknown
    // column, and rows 7 and 9, beyond the two rows of one grid and the four of the other.
    for (const Write& k : {Write{"grd:DES", 1, true}, Write{"flx:des", 2, true}, Write{"grd:manca", 1, false},
                           Write{"flx:manca", 2, false}, Write{"grd:des", 7, false}, Write{"flx:des", 9, false}}) {
        // Starts true so that a refused write has to set it to false; a flag left alone would fail
        // the test.
        bool written = true;
        // The result is 0 even when nothing was written, so only the flag tells a caller that the
        // target was not there.
        EXPECT_EQ(forms::WriteControlValue(&w.window, k.key, Value("scritto"), k.row, -1, false, written), 0) << k.key;
        EXPECT_EQ(written, k.written) << k.key;
    }
    EXPECT_EQ(GridValue(*w.grd, 1, "des").toText(), "scritto");
    EXPECT_EQ(w.flx->TextMatrix(2, 2), "scritto");

    // A date typed in shorthand is checked and written back expanded, in the cell itself.
    int code = forms::FieldValid;
    // Day first, and the missing year comes from the fixed today: "1/2" becomes 01/02/2026.
    // Without FixedToday the expected text would change every year.
    SetGridValue(*w.grd, 0, "data", Value("1/2"));
    EXPECT_TRUE(forms::CheckField(w.grd, forms::CheckDate, 0, true, code, 0, 1));
    EXPECT_EQ(GridValue(*w.grd, 0, "data").toText(), "01/02/2026");
    // A year of two digits is completed: "3/4/25" becomes 03/04/2025.
    w.flx->SetValue(1, 1, "3/4/25");
    EXPECT_TRUE(forms::CheckField(w.flx, forms::CheckDate, 0, true, code, 1, 1));
    EXPECT_EQ(w.flx->TextMatrix(1, 1), "03/04/2025");
    // Nothing was ever written in row 3, so the cell is empty, and the true argument makes it
    // required.
    EXPECT_FALSE(forms::CheckField(w.flx, forms::CheckText, 0, true, code, 3, 0));
    EXPECT_EQ(code, forms::FieldRequired) << "an empty required cell";

    // What the open cell editor holds is what is checked.
    w.flx->MoveTo(1, 2);
    ASSERT_TRUE(w.flx->editor()->isVisible());
    w.flx->editor()->setText("troppo lungo");
    // The failed check above left FieldRequired here, so the code is reset before the next one.
    code = forms::FieldValid;
    // Twelve characters against a limit of five. The cell held "troppo lungo" in its editor only,
    // so the refusal shows that the editor's text was read; that text also reaches the cell
    // although it is refused.
    EXPECT_FALSE(forms::CheckField(w.flx, forms::CheckText, 5, false, code, 1, 2));
    EXPECT_EQ(w.flx->TextMatrix(1, 2), "troppo lungo");

    // A refused cell shows the message and opens the cell editor again; the grid keeps its colours.
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    // Taken before the error is shown, to prove that a refusal does not recolour the whole grid
    // for the sake of one cell.
    const QPalette before = w.grd->palette();
    // Column 2 can be edited, so the editor is able to open again after the message.
    w.grd->setCurrentCell(0, 2);
    EXPECT_FALSE(forms::ShowFieldError(forms::FieldRequired, {}, w.grd, forms::ValidateField));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(w.grd->isEditing());
    EXPECT_EQ(w.grd->palette(), before);
}

TEST(GridCells, CheckExistsAndFillFillsTheRowsOtherColumns) {
    test::TestDatabase db(db::Engine::SQLite);
    db.connection().execute("CREATE TABLE Servizi (Codice TEXT PRIMARY KEY, Des TEXT, Totale INTEGER)");
    db.connection().execute("INSERT INTO Servizi VALUES ('CONS', 'Consulenza', 80)");
    // The look-ups read through this global pointer; it is cleared at the end because the database
    // is local to the test.
    db::SetLookupConnection(&db.connection());
    GridWindow w;
    struct Case {
        QWidget* grid;
        const char* prefix;
        int row;
    };
    // Row 1 of the list grid and row 2 of the editable one are both the second data row, as only
    // the latter counts a heading.
    for (const Case& k : {Case{w.grd, "grd", 1}, Case{w.flx, "flx", 2}}) {
        SCOPED_TRACE(k.prefix);
        // The targets pair by position with the columns "Des,Totale": for the list grid, Des goes
        // to grd:des and Totale to grd:totale.
        const QString targets = QStringLiteral("%1:des,%1:totale").arg(k.prefix);
        bool written = false;
        forms::WriteControlValue(&w.window, QStringLiteral("%1:codice").arg(k.prefix), Value("CONS"), k.row, -1,
                                 false, written);
        ASSERT_TRUE(written);
        int code = forms::FieldValid;
        // Totale is read-only in one grid and locked in the other, yet the look-up fills it: the
        // lock stops typing, not filling by code.
        EXPECT_TRUE(forms::CheckExistsAndFill(forms::FillEditing, k.grid,
                                              {"SELECT Des, Totale FROM Servizi WHERE Codice = ?", {Value("CONS")}},
                                              code, "Des,Totale", targets, k.row, 0));
        // One interface reads the cells of both kinds, so the expectations below need no case for
        // each grid.
        forms::GridCells* cells = forms::FindGridCells(k.grid);
        ASSERT_NE(cells, nullptr);
        EXPECT_EQ(cells->cellValue(k.grid, k.row, 2).toText(), "Consulenza");
        // Compared as displayed text, since Totale is a number in the table.
        EXPECT_EQ(forms::DisplayText(cells->cellValue(k.grid, k.row, 3)), "80");

        forms::WriteControlValue(&w.window, QStringLiteral("%1:codice").arg(k.prefix), Value("MANCA"), k.row, -1,
                                 false, written);
        // This query runs but finds no row, which gives FieldNotInArchive rather than the code for
        // a failed look-up.
        EXPECT_FALSE(forms::CheckExistsAndFill(forms::FillEditing, k.grid,
                                               {"SELECT Des, Totale FROM Servizi WHERE Codice = ?", {Value("MANCA")}},
                                               code, "Des,Totale", targets, k.row, 0));
        EXPECT_EQ(code, forms::FieldNotInArchive);
    }
    db::SetLookupConnection(nullptr);
}

TEST(GridCells, TheZoomEditorOpensOnTheCurrentCellUnlessItsColumnIsLocked) {
    GridWindow w;
    test::ZoomStub zoom;
    forms::SetZoomEditor(&zoom);
    zoom.answer = "testo lungo";

    // The editable grid, its cell editor focused.
    w.flx->SetValue(1, 2, "breve");
    w.flx->MoveTo(1, 2);
    // While a cell is being edited the focus is on the editor, not on the grid, so the zoom must
    // find its way from the editor to the cell.
    w.flx->editor()->setFocus();
    // Lets pending focus events arrive before the zoom looks for the focused widget.
    QApplication::processEvents();
    EXPECT_TRUE(forms::SetGridEditLock());
    EXPECT_EQ(zoom.shown.value(0), "breve");
    EXPECT_EQ(w.flx->TextMatrix(1, 2), "testo lungo");
    w.flx->MoveTo(1, 3);
    // With no editor to hold the focus on a locked column, the grid itself takes it.
    w.flx->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(forms::SetGridEditLock()) << "a locked column";

    // The list grid, focused on its current cell.
    SetGridValue(*w.grd, 0, "des", Value("prima"));
    w.grd->setCurrentCell(0, 2);
    w.grd->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(forms::SetGridEditLock());
    EXPECT_EQ(zoom.shown.value(1), "prima");
    EXPECT_EQ(GridValue(*w.grd, 0, "des").toText(), "testo lungo");
    w.grd->setCurrentCell(0, 3);
    EXPECT_FALSE(forms::SetGridEditLock()) << "a read-only column";
    // Column 2 was accepted just above, so only the missing edit triggers can refuse it now.
    w.grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w.grd->setCurrentCell(0, 2);
    EXPECT_FALSE(forms::SetGridEditLock()) << "a grid that allows no editing";
    zoom.answer.reset();
    // Editing is allowed again, so that the false below comes from the cancelled window alone.
    w.grd->setEditTriggers(QAbstractItemView::DoubleClicked);
    EXPECT_FALSE(forms::SetGridEditLock()) << "cancelled";
    // The window opened for "breve", for "prima" and for the cancelled call; the two locked
    // columns and the grid without triggers never opened it.
    EXPECT_EQ(zoom.shown.size(), 3);
    forms::SetZoomEditor(nullptr);
}

}  // namespace
}  // namespace velmarp
