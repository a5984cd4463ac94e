// Rows held in memory under filters: the rows that fail leave the display
// rows (no hidden rows in the model), the display follows the sort, and the
// data rows behind the display rows stay the right ones for every reader and
// writer: cells, edits, styles, selection, current cell, inserted and
// removed rows.

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QLineEdit>

#include "grid/ArrayRows.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"

namespace velmarp {
namespace {

// Data rows 0..5: codice, importo.
const std::vector<std::pair<const char*, int>> kRows = {{"A01", 30}, {"B01", 10}, {"A02", 20},
                                                        {"C01", 50}, {"A03", 40}, {"B02", 60}};

// Data row r holds kRows[r], so the data row numbers used in the tests are positions in that list.
// ValueGrid takes the column first, then the row, the opposite of arrayValue.
void FillGrid(DataGrid& grid) {
    InitSGrid(grid);
    AddGridColumn(grid, QStringLiteral("codice"), QStringLiteral("Codice"), 900);
    AddGridColumn(grid, QStringLiteral("importo"), QStringLiteral("Importo"), 900, AlignRight, {}, false, true, false, 0,
                  GridType::Double);
    ValueGrid data(2, int(kRows.size()));
    for (size_t r = 0; r < kRows.size(); ++r) {
        data.at(0, int(r)) = Value(QString::fromLatin1(kRows[r].first));
        data.at(1, int(r)) = Value(kRows[r].second);
    }
    grid.setDataArray(std::move(data));
}

GridFilter Contains(const char* text) {
    GridFilter f;
    f.name = QStringLiteral("codice");
    f.columnKey = QStringLiteral("codice");
    f.op = FilterOp::Contains;
    f.first = Value(QString::fromLatin1(text));
    return f;
}

// Clearing first makes each call replace the previous filter instead of narrowing it further.
// Matching ignores case, so "a" keeps A01, A02 and A03.
void Filter(DataGrid& grid, const char* text) {
    grid.clearFilters();
    grid.addFilter(Contains(text));
    grid.applyFilters();
}

void SortByAmount(DataGrid& grid, SortDirection direction) {
    grid.sortByColumn(QStringLiteral("importo"), direction, SortCompare::Number);
}

// Also fails the calling test when a display row is hidden in the view, since rows that are left
// out must be absent and not merely hidden.
QStringList Shown(DataGrid& grid) {
    QStringList out;
    for (int r = 0; r < grid.displayRowCount(); ++r) {
        EXPECT_FALSE(grid.isRowHidden(r)) << r;
        out << GridValue(grid, r, QStringLiteral("codice")).toText();
    }
    return out;
}

// Reads by data row, so it can also name rows that the display leaves out.
QStringList Codes(DataGrid& grid, const std::vector<int>& dataRows) {
    QStringList out;
    for (int d : dataRows) out << GridDataValue(grid, d, QStringLiteral("codice")).toText();
    return out;
}

// Gives -1 when the code is not shown, so the tests look a row up before a filter can remove it.
int DisplayRowOf(DataGrid& grid, const char* code) {
    for (int r = 0; r < grid.displayRowCount(); ++r)
        if (GridValue(grid, r, QStringLiteral("codice")).toText() == QLatin1String(code)) return r;
    return -1;
}

// A sort is stable, puts blanks first (last when descending), orders numbers
// as numbers and text without regard to case: "rossi" and "ROSSI" are equal and
// keep their loaded order, as do "Èrba" and "èrba", which come after every
// unaccented letter.
TEST(GridFilteredRows, SortsNumbersAsNumbersAndTextWithoutCase) {
    struct Case {
        SortCompare compare;
        std::vector<Value> values;
        std::vector<int> ascending, descending;  // data rows in the order shown
    };
    // Ascending text gives blank (3), abc (7), Bianchi (4), rossi and ROSSI (0, 2), Zeta (6), Èrba
    // and èrba (1, 5). Descending is not the plain reverse, because the equal pairs stay 0, 2 and
    // 1, 5. In the number case "10" is text but still sorts after 9.
    const std::vector<Case> cases = {
        {SortCompare::Text,
         {Value(QStringLiteral("rossi")), Value(QStringLiteral("Èrba")), Value(QStringLiteral("ROSSI")), Value(),
          Value(QStringLiteral("Bianchi")), Value(QStringLiteral("èrba")), Value(QStringLiteral("Zeta")),
          Value(QStringLiteral("abc"))},
         {3, 7, 4, 0, 2, 6, 1, 5},
         {1, 5, 6, 0, 2, 4, 7, 3}},
        {SortCompare::Number,
         {Value(QStringLiteral("10")), Value(9), Value(), Value(*Decimal8::parse("2.5")), Value(-1)},
         {2, 4, 3, 1, 0},
         {0, 1, 3, 4, 2}},
    };
    for (const Case& c : cases) {
        ValueGrid data(1, int(c.values.size()));
        for (size_t r = 0; r < c.values.size(); ++r) data.at(0, int(r)) = c.values[r];
        ArrayRows rows(std::move(data));
        rows.sort(0, SortDirection::Ascending, c.compare);
        EXPECT_EQ(rows.order(), c.ascending) << int(c.compare);
        // This sort starts from rows already sorted ascending, yet equal values must still come in
        // loaded order, not in reversed order.
        rows.sort(0, SortDirection::Descending, c.compare);
        EXPECT_EQ(rows.order(), c.descending) << int(c.compare);
    }
}

TEST(GridFilteredRows, FilterAndSortInEitherOrderShowThePassingRowsSorted) {
    struct Case {
        const char* name;
        bool sortFirst;
        SortDirection direction;
        QStringList shown;
    };
    const Case cases[] = {
        {"filter then sort", false, SortDirection::Ascending, {"A02", "A01", "A03"}},
        {"sort then filter", true, SortDirection::Ascending, {"A02", "A01", "A03"}},
        {"filter then sort down", false, SortDirection::Descending, {"A03", "A01", "A02"}},
        {"sort down then filter", true, SortDirection::Descending, {"A03", "A01", "A02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataGrid grid;
        FillGrid(grid);
        // Either way "a" leaves the amounts 30, 20 and 40, so ascending has to give A02, A01, A03.
        if (c.sortFirst) SortByAmount(grid, c.direction);
        Filter(grid, "a");
        if (!c.sortFirst) SortByAmount(grid, c.direction);
        EXPECT_EQ(grid.displayRowCount(), 3);
        EXPECT_EQ(grid.model()->rowCount(), 3) << "the failing rows are not in the model";
        EXPECT_EQ(grid.dataRowCount(), 6);
        EXPECT_EQ(Shown(grid), c.shown);
        // The expected text is code, tab, amount and a line end after each row, the last one
        // included, so ascending it begins with "A02\t20\n".
        QString text;
        for (const QString& code : c.shown)
            for (const auto& [row, amount] : kRows)
                if (code == QLatin1String(row)) text += QStringLiteral("%1\t%2\n").arg(code).arg(amount);
        EXPECT_EQ(grid.rowsAsText(QLatin1Char('\t'), QLatin1Char('\n')), text) << "copied text holds the shown rows";
    }
}

// A filter changes the rows shown, not the columns: hidden columns stay
// hidden and widths stay as laid out.
TEST(GridFilteredRows, AFilterKeepsTheColumnLayout) {
    DataGrid grid;
    FillGrid(grid);
    grid.columnAt(1).hidden = true;
    grid.applyColumnLayout();
    const int width = grid.columnWidth(0);
    Filter(grid, "A");
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.columnWidth(0), width);
}

TEST(GridFilteredRows, RemovingTheFilterBringsEveryRowBackInTheSortedOrder) {
    DataGrid grid;
    FillGrid(grid);
    Filter(grid, "b");
    EXPECT_EQ(Shown(grid), (QStringList{"B01", "B02"}));
    SortByAmount(grid, SortDirection::Descending);
    EXPECT_EQ(Shown(grid), (QStringList{"B02", "B01"}));
    // orderedDataRows covers all six rows, shown or not, here with amounts 60, 50, 40, 30, 20, 10.
    EXPECT_EQ(Codes(grid, grid.orderedDataRows()), (QStringList{"B02", "C01", "A03", "A01", "A02", "B01"}))
        << "the rows left out keep their place in the sort";

    grid.clearFilters();
    grid.applyFilters();
    EXPECT_EQ(Shown(grid), (QStringList{"B02", "C01", "A03", "A01", "A02", "B01"}));
    // This goes back to the loaded order, not to an earlier sort.
    grid.resetSort();
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "B01", "A02", "C01", "A03", "B02"}));
}

TEST(GridFilteredRows, ARowHiddenByCodeStaysOutAcrossNewFiltersAndSorts) {
    DataGrid grid;
    FillGrid(grid);
    // Hiding is kept apart from the filters: A02 would pass "a", and clearFilters removes every
    // filter, yet the row must stay out both times.
    grid.hideDisplayRow(DisplayRowOf(grid, "A02"));
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "B01", "C01", "A03", "B02"}));
    Filter(grid, "a");
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "A03"}));
    SortByAmount(grid, SortDirection::Ascending);
    grid.clearFilters();
    grid.applyFilters();
    EXPECT_EQ(Shown(grid), (QStringList{"B01", "A01", "A03", "C01", "B02"}));
    EXPECT_EQ(Codes(grid, grid.orderedDataRows()), (QStringList{"B01", "A02", "A01", "A03", "C01", "B02"}))
        << "the hidden row is still in the data";
    // A display row past the end is ignored.
    grid.hideDisplayRow(99);
    EXPECT_EQ(grid.displayRowCount(), 5);
}

TEST(GridFilteredRows, CurrentCellFollowsItsRowOrTheNextOneShown) {
    struct Case {
        const char* current;
        const char* filter;
        int row;  // display row after the filter, -1 none
    };
    const Case cases[] = {
        {"A02", "a", 1},   // still shown: same row, new display row
        {"C01", "a", 2},   // left out: the next row shown after it (A03)
        {"B01", "a", 1},   // left out: the next row shown after it (A02)
        {"B02", "a", 2},   // left out and nothing after it: the last row
        {"A01", "zz", -1}, // nothing shown
    };
    // The rows are unsorted, so the next row is the next in loaded order: after C01, data row 3,
    // comes A03, data row 4, which is display row 2 under the filter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        DataGrid grid;
        FillGrid(grid);
        // Column 1 is used so that a fall back to column 0 would be noticed.
        grid.setCurrentCell(DisplayRowOf(grid, c.current), 1);
        Filter(grid, c.filter);
        EXPECT_EQ(grid.currentRowIndex(), c.row);
        if (c.row >= 0) EXPECT_EQ(grid.currentColumnIndex(), 1);
    }
}

TEST(GridFilteredRows, SelectionKeepsTheSelectedRowsStillShown) {
    DataGrid grid;
    FillGrid(grid);
    SortByAmount(grid, SortDirection::Ascending);  // B01 A02 A01 A03 C01 B02
    auto* selection = grid.selectionModel();
    selection->select(QItemSelection(grid.model()->index(1, 0), grid.model()->index(4, 1)), QItemSelectionModel::Select);
    Filter(grid, "a");  // A02 A01 A03
    // C01 was selected too and loses its selection with its row. A range is a first and a last
    // display row, both included, so {0, 2} means three rows.
    EXPECT_EQ(grid.selectedRowRanges(), (std::vector<std::pair<int, int>>{{0, 2}}));

    // Each code contains a 0, so this filter lets all six through. C01 comes back unselected,
    // which leaves the range at 1 to 3.
    Filter(grid, "0");  // every row again: the three stay selected, apart from the rows around them
    EXPECT_EQ(Shown(grid), (QStringList{"B01", "A02", "A01", "A03", "C01", "B02"}));
    EXPECT_EQ(grid.selectedRowRanges(), (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_TRUE(selection->isSelected(grid.model()->index(3, 1)));
    EXPECT_FALSE(selection->isSelected(grid.model()->index(4, 0)));
}

TEST(GridFilteredRows, EditsTicksAndStylesReachTheDataRowBehindTheDisplayRow) {
    DataGrid grid;
    FillGrid(grid);
    grid.addStyle(QStringLiteral("rosso")).backColor = QColor(Qt::red);
    // setRowStyle takes a data row, so the colour must follow A02 through the sort and the filter.
    grid.setRowStyle(2, QStringLiteral("rosso"));  // A02
    SortByAmount(grid, SortDirection::Descending);
    Filter(grid, "a");  // A03 A01 A02
    ASSERT_EQ(Shown(grid), (QStringList{"A03", "A01", "A02"}));

    // Through the model, as the cell editor writes.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(1, 0), QStringLiteral("Z01"), Qt::EditRole));
    // Display row 1 is A01, data row 0, and display row 0 is A03, data row 4. arrayValue takes the
    // data row first, then the column.
    EXPECT_EQ(grid.arrayValue(0, 0), Value(QStringLiteral("Z01")));
    EXPECT_TRUE(SetGridValue(grid, 0, QStringLiteral("importo"), Value(45)));
    EXPECT_EQ(grid.arrayValue(4, 1), Value(45));
    for (int untouched : {1, 2, 3, 5}) EXPECT_EQ(GridDataValue(grid, untouched, 0).toText(), QLatin1String(kRows[size_t(untouched)].first));
    EXPECT_EQ(grid.model()->data(grid.model()->index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    // An edit does not run the filter again: Z01 has no "a" but is still display row 1. A row
    // without a style gives no colour at all, not a default one.
    EXPECT_FALSE(grid.model()->data(grid.model()->index(1, 0), Qt::BackgroundRole).isValid());

    // Select all ticks the shown rows only; the rows left out keep their value.
    SetColumnAllRows(grid, true, 1);
    // Data rows 0, 2 and 4 are the three shown; row 0 counts although it now reads Z01.
    for (int d = 0; d < grid.dataRowCount(); ++d)
        EXPECT_EQ(grid.arrayValue(d, 1) == Value(true), d == 0 || d == 2 || d == 4) << d;
}

TEST(GridFilteredRows, AnOpenCellEditorIsTakenBeforeTheFilterApplies) {
    DataGrid grid;
    FillGrid(grid);
    // The grid is sized and shown first because the editor is a real widget, looked up among the
    // children of the viewport.
    grid.resize(400, 300);
    grid.show();
    grid.setCurrentCell(DisplayRowOf(grid, "B01"), 0);
    grid.edit(grid.currentIndex());
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("A09"));
    // Taking the typed text turns B01 into A09, which passes "a". If the editor were dropped
    // instead, the row would still read B01 and be left out.
    Filter(grid, "a");
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "A09", "A02", "A03"}));
    EXPECT_FALSE(grid.isEditing());
}

TEST(GridFilteredRows, RowsAddedAndRemovedUnderAFilterKeepTheRowsLeftOut) {
    DataGrid grid;
    FillGrid(grid);
    Filter(grid, "a");  // A01 A02 A03
    // The new row appears before A02 in the display, while its data goes after the six existing
    // rows, at index 6. It is shown at once, although its blank code does not pass "a".
    grid.insertDataRow(1);
    ASSERT_EQ(grid.displayRowCount(), 4);
    EXPECT_EQ(grid.rowDataIndex(1), 6);
    SetGridValue(grid, 1, QStringLiteral("codice"), Value(QStringLiteral("N01")));
    // The row is looked up by code because the insert has moved A02 to display row 2. Seven data
    // rows become six, so it leaves the data and not just the display.
    grid.removeDisplayRow(DisplayRowOf(grid, "A02"));
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "N01", "A03"}));
    EXPECT_EQ(grid.dataRowCount(), 6);

    grid.clearFilters();
    grid.applyFilters();
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "B01", "N01", "C01", "A03", "B02"}))
        << "the new row sits before the row it was inserted at";
    // A position past the end appends: six rows are numbered 0 to 5, so the new one is 6 in both
    // display and data.
    grid.insertDataRow(99);
    EXPECT_EQ(GridValue(grid, 6, 0).toText(), QString());
    EXPECT_EQ(grid.rowDataIndex(6), 6);
}

TEST(GridFilteredRows, PopupFiltersNarrowAndRemoveOneAtATime) {
    DataGrid grid;
    FillGrid(grid);
    QString description;
    grid.setCurrentCell(DisplayRowOf(grid, "B01"), 0);
    // The action takes its value from the current cell: with B01 current, it excludes B01. That is
    // why the current cell is set before it.
    ASSERT_TRUE(PopupAction(QStringLiteral("pop\\filtroex"), grid, QStringLiteral("codice"), {}, description));
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "A02", "C01", "A03", "B02"}));
    // "0" is in each code, so this adds a filter without removing a row.
    ASSERT_TRUE(PopupAction(QStringLiteral("pop\\x_filtrolike"), grid, QStringLiteral("codice"), QStringLiteral("0"),
                            description));
    grid.setCurrentCell(DisplayRowOf(grid, "C01"), 0);
    ASSERT_TRUE(PopupAction(QStringLiteral("pop\\filtroex"), grid, QStringLiteral("codice"), {}, description));
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "A02", "A03", "B02"}));
    // Three filters are now set on codice, and only the last one goes, the one that excluded C01;
    // B01 is still left out.
    ASSERT_TRUE(PopupAction(QStringLiteral("pop\\delfiltro"), grid, QStringLiteral("codice"), {}, description));
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "A02", "C01", "A03", "B02"}));
    // The current cell is on the first row after the removal, not on the row that followed C01.
    EXPECT_EQ(grid.currentRowIndex(), 0);
    ASSERT_TRUE(PopupAction(QStringLiteral("pop\\nofiltri"), grid, QStringLiteral("codice"), {}, description));
    EXPECT_EQ(Shown(grid), (QStringList{"A01", "B01", "A02", "C01", "A03", "B02"}));
    EXPECT_TRUE(description.isEmpty());
}

}  // namespace
}  // namespace velmarp
