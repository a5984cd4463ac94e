/*
 * Checks the helpers that work on a grid from outside: reading and writing cells, turning them
 * into SQL literals, adding, deleting and striping rows, loading records, and keeping column
 * widths per user. Several tests share one small grid with three columns. Cells are addressed by
 * display row and by column key or position, but styles by data row, so rowDataIndex links the
 * two. Widths are stored in twips through a settings store in the database and must come back on a
 * second connection.
 */
#include <gtest/gtest.h>

#include "GridTestData.h"
#include "db/Recordset.h"
#include "db/SqlLiteral.h"
#include "grid/DataGrid.h"
#include "grid/FlexGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridLayout.h"
#include "grid/UserSettingsStore.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"

namespace velmarp {
namespace {

// Columns codice (text), data (date), importo (number); two rows.
void TwoRowGrid(DataGrid& grid) {
    InitSGrid(grid);
    AddGridColumn(grid, QStringLiteral("Codice"), QStringLiteral("Codice"), 900);
    AddGridColumn(grid, QStringLiteral("data"), QStringLiteral("Data"), 1200, AlignLeft, {}, false, true, false, 0, GridType::Date);
    AddGridColumn(grid, QStringLiteral("importo"), QStringLiteral("Importo"), 1500, AlignRight, QStringLiteral("#,0.00"), true,
                  true, false, 0, GridType::Double);
    ValueGrid data(3, 2);
    // Only row 0 is filled, so row 1 gives the tests a row of empty cells.
    data.at(0, 0) = Value(QStringLiteral("l'ora"));
    data.at(1, 0) = Value(QDate(2024, 5, 31));
    data.at(2, 0) = Value(*Money::parse("1234.5"));
    grid.setDataArray(data);
}

TEST(GridHelpers, CellsByKeyOrPositionAndTheirLiterals) {
    DataGrid grid;
    TwoRowGrid(grid);
    // Keys match without regard to case, while dbField keeps the spelling given to AddGridColumn.
    EXPECT_EQ(grid.column(QStringLiteral("codice"))->dbField, QStringLiteral("Codice"));
    EXPECT_EQ(GridValue(grid, 0, QStringLiteral("CODICE")), Value(QStringLiteral("l'ora")));
    // The literal follows the type of the cell: quotes in text are doubled, a date gets a midnight
    // time, and an empty cell is NULL, not an empty string.
    EXPECT_EQ(GridText(grid, 0, QStringLiteral("codice")), QStringLiteral("'l''ora'"));
    EXPECT_EQ(GridText(grid, 0, 1), QStringLiteral("'2024-05-31 00:00:00'"));
    EXPECT_EQ(GridText(grid, 1, QStringLiteral("data")), QStringLiteral("NULL"));
    EXPECT_EQ(GridText(grid, 0, QStringLiteral("importo")), db::SqlValueAnsi(Value(*Money::parse("1234.5")), db::adCurrency));
    EXPECT_EQ(grid.cellText(0, 2), QStringLiteral("1.234,50"));
    // A row outside the grid reads as empty. Writing there, or to an unknown column, is refused
    // with false.
    EXPECT_TRUE(GridValue(grid, -1, 0).isEmpty());
    EXPECT_TRUE(GridValue(grid, 5, 0).isEmpty());
    EXPECT_FALSE(SetGridValue(grid, -1, 0, Value(1)));
    EXPECT_FALSE(SetGridValue(grid, 0, QStringLiteral("manca"), Value(1)));
    EXPECT_TRUE(SetGridValue(grid, 1, QStringLiteral("codice"), Value(QStringLiteral("X"))));
    EXPECT_EQ(GridValue(grid, 1, 0), Value(QStringLiteral("X")));
    EXPECT_EQ(GridColumnIndex(grid, QStringLiteral("importo")), 2);
    EXPECT_FALSE(GridHasColumn(grid, QStringLiteral("manca")));
    EXPECT_TRUE(grid.column(QStringLiteral("importo"))->readOnly);
}

TEST(GridHelpers, ADateColumnNarrowerThanADateIsWidenedToShowItsYear) {
    DataGrid grid;
    InitSGrid(grid);
    AddGridColumn(grid, QStringLiteral("data"), QStringLiteral("Data"), 600, AlignLeft, {}, false, true, false, 0, GridType::Date);
    AddGridColumn(grid, QStringLiteral("codice"), QStringLiteral("Codice"), 600);
    grid.applyColumnLayout();
    // The date is measured in the grid's own font, so the check does not depend on which font is
    // in use.
    EXPECT_GT(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(QStringLiteral("31/05/2024")));
    EXPECT_EQ(grid.columnWidth(1), 600 / TwipsPerPixel) << "other columns keep their width";
}

TEST(GridHelpers, RowsAddedAskedForDeletionAndTinted) {
    DataGrid grid;
    TwoRowGrid(grid);
    // Adding at dataRowCount appends: the new row 2 follows rows 0 and 1 and becomes the current
    // one.
    EXPECT_TRUE(AddGridRow(grid, grid.dataRowCount()));
    EXPECT_EQ(grid.displayRowCount(), 3);
    EXPECT_EQ(grid.currentRowIndex(), 2);
    {
        test::ScriptedPrompter prompts;
        // The answers are used in order, one per question, so the refusal comes first and must
        // leave all three rows in place.
        prompts.answer(PromptAnswer::No).answer(PromptAnswer::Yes);
        EXPECT_FALSE(DeleteGridRow(grid, 0));
        EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Eliminare la riga n. 0"));
        EXPECT_EQ(grid.displayRowCount(), 3);
        EXPECT_TRUE(DeleteGridRow(grid, 0, QStringLiteral("Togliere il codice?")));
        EXPECT_EQ(prompts.asked()[1].text, QStringLiteral("Togliere il codice?"));
    }
    EXPECT_EQ(grid.displayRowCount(), 2);
    // The deleted row was the one with l'ora; the two that remain are empty.
    EXPECT_TRUE(GridValue(grid, 0, 0).isEmpty());

    SetEvenOddStyle(grid, QColor(Qt::red));
    SetEvenOddStyle(grid, QColor(Qt::blue));
    EXPECT_EQ(*grid.styleBackColor(QStringLiteral("qxEvenOdd")), QColor(Qt::red)) << "the first colour stays";
    EXPECT_EQ(grid.rowStyle(grid.rowDataIndex(0)), QStringLiteral("qxEvenOdd"));
    EXPECT_EQ(grid.rowStyle(grid.rowDataIndex(1)), QStringLiteral("Normal"));
    grid.addStyle(QStringLiteral("noprz")).foreColor = QColor(Qt::red);
    // Row 0 carried the stripe until now, so without a style of its own the next call would be
    // free to stripe it again.
    grid.setRowStyle(grid.rowDataIndex(0), QStringLiteral("noprz"));
    SetEvenOddStyle(grid);
    EXPECT_EQ(grid.rowStyle(grid.rowDataIndex(0)), QStringLiteral("noprz")) << "a state colour is not striped over";
    EXPECT_EQ(grid.rowStyle(grid.rowDataIndex(1)), QStringLiteral("Normal"));

    SetColumnAllRows(grid, true, 0);
    EXPECT_TRUE(GridValue(grid, 1, 0).toBool());
    ClearGridData(grid);
    EXPECT_EQ(grid.dataRowCount(), 0);
}

TEST(GridHelpers, LoadGridFillsEveryRecordByDataField) {
    test::TestDatabase db(db::Engine::SQLite);
    test::CreateProvaTables(db.connection());
    db::Transaction t = db.connection().transaction();
    for (int id = 1; id <= 1001; ++id)
        db.connection().execute(QStringLiteral("INSERT INTO Prova (ID, Codice) VALUES (?, ?)"), {Value(id), Value(QString::number(id))});
    t.commit();
    DataGrid grid;
    InitSGrid(grid);
    AddGridColumn(grid, QStringLiteral("Codice"), QStringLiteral("Codice"), 900);
    AddGridColumn(grid, QStringLiteral("nessuno"), QString(), 900);
    // AddGridColumn uses the key as the data field, so a column bound to no field needs it cleared
    // by hand.
    grid.column(QStringLiteral("nessuno"))->dbField.clear();
    db::Recordset rs = db.connection().query(QStringLiteral("SELECT ID, Codice FROM Prova ORDER BY ID"));
    // The result is 0 for 1001 records and also for none, so it is not a row count.
    EXPECT_EQ(LoadGrid(grid, rs), 0);
    EXPECT_EQ(grid.dataRowCount(), 1001);
    EXPECT_EQ(GridValue(grid, 1000, QStringLiteral("codice")), Value(QStringLiteral("1001")));
    EXPECT_TRUE(GridValue(grid, 1000, QStringLiteral("nessuno")).isEmpty());
    db::Recordset none = db.connection().query(QStringLiteral("SELECT ID, Codice FROM Prova WHERE ID < 0"));
    // An empty recordset clears the rows of the earlier load.
    EXPECT_EQ(LoadGrid(grid, none), 0);
    EXPECT_EQ(grid.displayRowCount(), 0);
}

class GridLayouts : public ::testing::TestWithParam<db::Engine> {};

TEST_P(GridLayouts, WidthsRememberedPerUserAcrossARestart) {
    test::TestDatabase db(GetParam());
    test::CreateUsrSettings(db.connection());
    {
        DataGrid grid;
        TwoRowGrid(grid);
        grid.show();
        grid.setColumnWidth(0, 2400 / TwipsPerPixel);
        FlexGrid flex;
        flex.setCols(2);
        flex.setColname(0, QStringLiteral("descr"));
        flex.setColname(1, QString());
        flex.setColWidth(0, 3000);
        UserSettingsStore mario(db.connection(), QStringLiteral("mario"));
        // The last argument picks the direction: 0 stores the widths of the grid, 1 applies the
        // stored ones.
        SaveRestoreGridLayout(mario, QStringLiteral("DocMng"), &grid, 0);
        SaveRestoreGridLayout(mario, QStringLiteral("Documenti\\FT"), &flex, 0);
        ApplySGridLayout(mario, QStringLiteral("Viste"), &grid, 0);
    }
    // The grids and the store of the first block are gone, so a width found from here on has to
    // come from the database.
    auto again = db.openAnother();
    UserSettingsStore mario(*again, QStringLiteral("mario"));
    UserSettingsStore anna(*again, QStringLiteral("anna"));
    EXPECT_EQ(mario.get(QStringLiteral("DocMng"), QStringLiteral("codice")), QStringLiteral("2400"));

    DataGrid grid;
    TwoRowGrid(grid);
    grid.column(QStringLiteral("data"))->hidden = true;
    grid.applyColumnLayout();
    // Neither stored width may take effect: data is hidden, and 0 would make importo vanish.
    mario.save(QStringLiteral("DocMng"), QStringLiteral("data"), QStringLiteral("4000"));
    mario.save(QStringLiteral("DocMng"), QStringLiteral("importo"), QStringLiteral("0"));
    SaveRestoreGridLayout(anna, QStringLiteral("DocMng"), &grid, 1);
    EXPECT_EQ(grid.columnWidth(0) * TwipsPerPixel, 900) << "another user's widths stay theirs";
    SaveRestoreGridLayout(mario, QStringLiteral("DocMng"), &grid, 1);
    EXPECT_EQ(grid.columnWidth(0) * TwipsPerPixel, 2400);
    EXPECT_TRUE(grid.isColumnHidden(1)) << "a hidden column takes no width";
    EXPECT_EQ(grid.columnWidth(2) * TwipsPerPixel, 1500) << "a stored 0 is never applied";

    FlexGrid flex;
    flex.setCols(2);
    // The width was saved under descr and is looked up as DESCR, so column names match without
    // regard to case.
    flex.setColname(0, QStringLiteral("DESCR"));
    SaveRestoreGridLayout(mario, QStringLiteral("Documenti\\FT"), &flex, 1);
    EXPECT_EQ(flex.ColWidth(0), 3000);

    // A user with only the older text form of the layout.
    anna.save(QStringLiteral("DocPdfSend\\GridLayout"), QStringLiteral("ColumnsWidth"), QStringLiteral("importo:2100;manca:50;"));
    // The text holds key:width pairs, each closed by a semicolon. 2100 replaces the 1500 importo
    // still has, and manca, which is no column of this grid, is passed over.
    SaveRestoreGridLayout(anna, QStringLiteral("DocPdfSend"), &grid, 1);
    EXPECT_EQ(grid.columnWidth(2) * TwipsPerPixel, 2100);

    DataGrid other;
    TwoRowGrid(other);
    // This grid starts at 900, so 2400 can only come from the layout stored as Viste in the first
    // block.
    ApplySGridLayout(mario, QStringLiteral("Viste"), &other, 1);
    EXPECT_EQ(other.columnWidth(0) * TwipsPerPixel, 2400);
}

// Creates the runs for the engines; without it the TEST_P above would have none.
VELMARP_ON_BOTH_ENGINES(GridLayouts);

}  // namespace
}  // namespace velmarp
