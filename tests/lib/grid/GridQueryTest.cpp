/*
 * Runs the grid's sorting, filtering, paging and kept columns against a database table, once for
 * each engine. Every test starts from the same five rows; the paging tests add hundreds more and
 * work out the expected order in C++ to compare with what the queries return. Several tests repeat
 * their steps on a grid read page by page and on one held in memory, and demand the same IDs from
 * both. Results are mostly reduced to lists of IDs, so a wrong order, a gap or a repeated row
 * shows up directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GridTestData.h"
#include "db/Recordset.h"
#include "grid/ArrayRows.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "grid/QueryRows.h"
#include "support/DbTestSupport.h"

namespace velmarp {
namespace {

using test::TestDatabase;

// Goes through the display rows from top to bottom and collects the IDs of those not hidden, so
// the result tells both the order and the selection. The values come through GridValue, which
// makes the same helper work for paged and in-memory grids.
std::vector<int> ShownIds(DataGrid& grid) {
    std::vector<int> ids;
    for (int r = 0; r < grid.displayRowCount(); ++r)
        if (!grid.isRowHidden(r)) ids.push_back(int(GridValue(grid, r, QStringLiteral("id")).toInt()));
    return ids;
}

// GoogleTest builds a new fixture for each test and parameter, so every test has its own database
// object and its changes to the table do not reach the next test.
class GridQuery : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override { test::FillGridRows(db_.connection()); }
    db::Connection& c() { return db_.connection(); }
    // The same rows bound page by page, or loaded into memory.
    void Bind(DataGrid& grid, bool paged) {
        if (paged) {
            BindGrid(grid, c(), test::GridSelect, {QStringLiteral("ID")});
        } else {
            // Sorting by ID gives the in-memory rows the same starting order as the paged binding
            // takes from its key, so that a reset sort can be expected to show 1 to 5 in both.
            db::Recordset rs = c().query(test::GridSelect + QStringLiteral(" ORDER BY ID"));
            BindGrid(grid, rs);
        }
    }
    // Rows 6 to 999 sharing five codes, every seventh without one: many
    // rows for each value of the sort column, and blanks among them.
    void addRowsOfFewCodes() {
        db::Transaction t = c().transaction();
        // ID 6 gets K1, ID 7 gets NULL and ID 8 gets K3. With the five rows from SetUp the table
        // then holds IDs 1 to 999.
        for (int id = 6; id < 1000; ++id)
            c().execute(QStringLiteral("INSERT INTO Prova (ID, Codice) VALUES (?, ?)"),
                        {Value(id), id % 7 == 0 ? Value::null() : Value(QStringLiteral("K%1").arg(id % 5))});
        t.commit();
    }
    // Constructed from the engine parameter before SetUp runs, which already needs the connection.
    TestDatabase db_{GetParam()};
};

TEST_P(GridQuery, SortsByColumnTypeWithBlanksFirstAndResets) {
    for (bool paged : {true, false}) {
        DataGrid grid;
        Bind(grid, paged);
        QString description;
        // Column keys and action keys go in as plain literals; the action must also report that it
        // handled the key.
        auto act = [&](const char* key, const char* column) {
            EXPECT_TRUE(PopupAction(QString::fromLatin1(key), grid, QString::fromLatin1(column), {}, description));
        };
        act("pop\\ordasc", "importo");
        // The amounts are 100, 50.5, NULL, 200 and 75 for IDs 1 to 5. Compared as text, 100 and
        // 200 would come before 50.5; as amounts the order is 50.5, 75, 100, 200, with the NULL of
        // ID 3 in front.
        EXPECT_EQ(ShownIds(grid), (std::vector<int>{3, 2, 5, 1, 4})) << paged;
        act("pop\\orddown", "importo");
        EXPECT_EQ(ShownIds(grid), (std::vector<int>{4, 1, 5, 2, 3})) << paged;
        // An upper-case key is accepted too, and "ordup" sorts ascending like "ordasc". Ignoring
        // case, "ROSSI e figli" (4) comes before "Rossi srl" (1).
        act("POP\\ORDUP", "descr");
        EXPECT_EQ(ShownIds(grid), (std::vector<int>{5, 2, 4, 1, 3})) << "text without case; " << paged;
        act("pop\\ordasc", "data");
        EXPECT_EQ(ShownIds(grid), (std::vector<int>{4, 1, 3, 2, 5})) << paged;
        EXPECT_EQ(grid.column(QStringLiteral("data"))->sortMark, int(SortDirection::Ascending));
        // Resetting must restore the key order and also clear the mark on the column that was
        // sorted.
        act("pop\\ordreset", "data");
        EXPECT_EQ(ShownIds(grid), (std::vector<int>{1, 2, 3, 4, 5})) << paged;
        EXPECT_EQ(grid.column(QStringLiteral("data"))->sortMark, 0);
    }
}

TEST_P(GridQuery, EachFilterOperatorOnTheQueryAndInMemory) {
    // A case sets only what its operator uses: one or two values, or a list with the include flag.
    // The defaults let the other cases leave out the last two members.
    struct Case {
        const char* column;
        int op;
        Value first, second;
        std::vector<int> ids;
        QStringList list = {};
        bool include = true;
    };
    // The literals are valid amounts, so the parse results are dereferenced without a check.
    const Money m50 = *Money::parse("50.5"), m75 = *Money::parse("75"), m100 = *Money::parse("100");
    // The expected IDs also fix the edge cases. Less leaves out ID 5 at exactly 75, LessEqual
    // takes it, and Between includes both ends. ID 3 has no amount and matches none of the amount
    // comparisons, whereas ID 5 has no description and does pass NotContains. Codes compare
    // without case, so excluding "B02" drops the row holding "b02", and list entries match despite
    // outer spaces. With include false the list selects the codes not in it.
    const std::vector<Case> cases{
        {"importo", FilterOp::Less, Value(m75), {}, {2}},
        {"importo", FilterOp::LessEqual, Value(m75), {}, {2, 5}},
        {"importo", FilterOp::Greater, Value(m75), {}, {1, 4}},
        {"importo", FilterOp::GreaterEqual, Value(m100), {}, {1, 4}},
        {"importo", FilterOp::Between, Value(m50), Value(m75), {2, 5}},
        {"codice", FilterOp::Equal, Value("a02"), {}, {2}},
        {"codice", FilterOp::NotEqual, Value("B02"), {}, {1, 2, 3, 5}},
        {"attivo", FilterOp::NotEqual, Value(true), {}, {2, 4}},
        {"data", FilterOp::Between, Value(QDate(2024, 1, 1)), Value(QDate(2024, 1, 31)), {1, 3}},
        {"data", FilterOp::Less, Value(QDate(2024, 1, 20)), {}, {1}},
        {"descr", FilterOp::Contains, Value("ROSSI"), {}, {1, 4}},
        {"descr", FilterOp::Contains, Value("50%"), {}, {}},
        {"descr", FilterOp::NotContains, Value("rossi"), {}, {2, 3, 5}},
        {"codice", FilterOp::InList, {}, {}, {1, 5}, {"A01", " c01 "}},
        {"codice", FilterOp::InList, {}, {}, {2, 3, 4}, {"A01", "C01"}, false},
    };
    for (bool paged : {true, false}) {
        DataGrid grid;
        Bind(grid, paged);
        for (const Case& k : cases) {
            GridFilter f;
            f.name = QStringLiteral("f");
            f.columnKey = QString::fromLatin1(k.column);
            f.op = k.op;
            f.first = k.first;
            f.second = k.second;
            f.list = k.list;
            f.include = k.include;
            // The grid is shared by all cases, and filters add up, so the previous case's filter
            // has to go before the next one is applied.
            grid.clearFilters();
            grid.addFilter(f);
            grid.applyFilters();
            EXPECT_EQ(ShownIds(grid), k.ids) << k.column << " op " << k.op << (paged ? " paged" : " in memory");
            EXPECT_EQ(GridVisibleRowCount(grid), int(k.ids.size()));
        }
    }
}

TEST_P(GridQuery, PopupFiltersKeepTheirDescription) {
    for (bool paged : {true, false}) {
        DataGrid grid;
        Bind(grid, paged);
        grid.column(QStringLiteral("descr"))->caption = QStringLiteral("Descrizione");
        grid.column(QStringLiteral("importo"))->caption = QStringLiteral("Importo");
        grid.column(QStringLiteral("codice"))->caption = QStringLiteral("Codice");
        QString description;
        // Row 1 holds ID 2 and column 1 its code. The filtroex action below gets an empty value,
        // so the A02 it excludes comes from this current cell.
        grid.setCurrentCell(1, 1);
        EXPECT_TRUE(PopupAction(QStringLiteral("pop\\filtroex"), grid, QStringLiteral("codice"), {}, description));
        EXPECT_TRUE(PopupAction(QStringLiteral("pop\\X_filtrolike"), grid, QStringLiteral("descr"), QStringLiteral("ross"), description));
        EXPECT_TRUE(PopupAction(QStringLiteral("pop\\x_filtronotlike"), grid, QStringLiteral("descr"), QStringLiteral("FIGLI"), description));
        EXPECT_EQ(description, QStringLiteral("Codice<>A02; Descrizione=*ross*; Descrizione<>*FIGLI*"));
        // The three filters narrow the rows together: without A02 there remain 1, 3, 4 and 5,
        // "ross" leaves 1 and 4, and excluding "FIGLI" removes 4.
        EXPECT_EQ(ShownIds(grid), (std::vector<int>{1}));
        ASSERT_EQ(grid.filters().size(), 3u);
        EXPECT_EQ(grid.filters()[0].name, QStringLiteral("01#16390"));
        EXPECT_EQ(grid.filters()[2].name, QStringLiteral("03#16392"));

        // Takes away the last filter added, and its part of the description with it; ID 4 comes
        // back.
        EXPECT_TRUE(PopupAction(QStringLiteral("pop\\delfiltro"), grid, {}, {}, description));
        EXPECT_EQ(description, QStringLiteral("Codice<>A02; Descrizione=*ross*"));
        EXPECT_EQ(ShownIds(grid), (std::vector<int>{1, 4}));
        EXPECT_EQ(grid.currentRowIndex(), 0);

        // The description still shows the text between asterisks, although the amount is compared
        // as a number.
        EXPECT_TRUE(PopupAction(QStringLiteral("pop\\X_filtrolike"), grid, QStringLiteral("importo"), QStringLiteral("200"), description));
        EXPECT_EQ(description, QStringLiteral("Codice<>A02; Descrizione=*ross*; Importo=*200*"));
        EXPECT_EQ(ShownIds(grid), (std::vector<int>{4})) << "a number column filters on equality";

        EXPECT_TRUE(PopupAction(QStringLiteral("pop\\nofiltri"), grid, {}, {}, description));
        EXPECT_EQ(description, QString());
        EXPECT_EQ(ShownIds(grid), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_TRUE(PopupAction(QStringLiteral("pop\\delfiltro"), grid, {}, {}, description)) << "none left: nothing to do";
        // The result tells whether the key was handled: a key from another group gives false,
        // while an empty key counts as handled.
        EXPECT_FALSE(PopupAction(QStringLiteral("app\\altro"), grid, QStringLiteral("codice"), {}, description));
        EXPECT_TRUE(PopupAction(QString(), grid, QStringLiteral("codice"), {}, description));
    }
}

TEST_P(GridQuery, RangeFilterThroughTheInstalledDialog) {
    DataGrid grid;
    Bind(grid, true);
    grid.column(QStringLiteral("data"))->caption = QStringLiteral("Data");
    QString description;
    // The dialog's reply, which the test changes between calls: a pair of texts for the bounds, or
    // no value for a cancelled dialog.
    std::optional<std::pair<QString, QString>> answer{{QStringLiteral("10/01/2024"), QStringLiteral("20/01/2024")}};
    // The callback stays installed beyond the call and refers to locals of this test, so it is
    // replaced by an empty one at the end.
    SetFilterRangeDialog([&](const QString&, int type) {
        EXPECT_EQ(type, 7);
        return answer;
    });
    PopupAction(QStringLiteral("pop\\filtri"), grid, QStringLiteral("data"), {}, description);
    // The texts are read day first: 10 January is the date of ID 1 and 20 January that of ID 3.
    EXPECT_EQ(ShownIds(grid), (std::vector<int>{1, 3})) << "the upper day is included";
    EXPECT_EQ(description, QStringLiteral("Data compreso tra 10/01/2024 e 20/01/2024"));
    EXPECT_EQ(grid.filters().back().name, QStringLiteral("flt01"));
    answer.reset();
    PopupAction(QStringLiteral("pop\\filtri"), grid, QStringLiteral("data"), {}, description);
    EXPECT_EQ(grid.filters().size(), 1u) << "cancelled: nothing changes";
    SetFilterRangeDialog({});
}

// Asks for row 730 before any other row of the sorted result. With pages of 200 rows it lies on
// the fourth page (rows 600 to 799), which therefore cannot be reached by continuing from the page
// before it. The full pass afterwards must join pages on either side of it without a seam.
TEST_P(GridQuery, PagesFollowEachOtherWithoutGapsOrRepeats) {
    addRowsOfFewCodes();
    db::Recordset all = c().query(QStringLiteral("SELECT ID, Codice FROM Prova"));
    // Pairs of lower-cased code and ID; an empty text stands for a missing code, so the comparison
    // below needs no database values.
    std::vector<std::pair<QString, int>> expected;
    for (all.moveFirst(); !all.eof(); all.moveNext())
        expected.emplace_back(all.value(1).isBlank() ? QString() : all.value(1).toText().toLower(), int(all.value(0).toInt()));
    // About 200 rows share each code, so the ID has to decide between them. It runs downward along
    // with the code: among equal codes the higher ID comes first.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        const bool ablank = a.first.isEmpty(), bblank = b.first.isEmpty();
        if (ablank != bblank) return bblank;  // descending: blanks last
        if (a.first != b.first) return a.first > b.first;
        return a.second > b.second;
    });

    DataGrid grid;
    BindGrid(grid, c(), QStringLiteral("SELECT ID, Codice FROM Prova"), {QStringLiteral("ID")});
    EXPECT_LE(grid.queryRows()->pagesRead(), 1) << "binding reads no more than the first page";
    grid.sortByColumn(QStringLiteral("codice"), SortDirection::Descending, SortCompare::Text);
    // A far page first (found by position), then every row in order.
    EXPECT_EQ(int(GridValue(grid, 730, QStringLiteral("id")).toInt()), expected[730].second);
    std::vector<int> ids = ShownIds(grid);
    ASSERT_EQ(ids.size(), expected.size());
    // Stops at the first wrong row, since one lost or repeated row would shift all those after it.
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], expected[i].second) << "row " << i;
}

TEST_P(GridQuery, PagesReadUpwardFromTheLastRowMeetEveryRowOnce) {
    // The last page first (counted from the end), then each page before the one read.
    addRowsOfFewCodes();
    std::vector<std::pair<QString, int>> rows;
    c().forEachRow(QStringLiteral("SELECT ID, Codice FROM Prova"), {}, [&](const db::RowView& r) {
        rows.emplace_back(r.value(1).isBlank() ? QString() : r.value(1).toText().toLower(), int(r.value(0).toInt()));
        return true;
    });
    for (bool descending : {false, true}) {
        std::vector<std::pair<QString, int>> expected = rows;
        // Ascending: blanks first, then by code and ID; descending the reverse.
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            if (a.first.isEmpty() != b.first.isEmpty()) return a.first.isEmpty();
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        });
        // Reversing the finished list turns the order of the IDs within a code as well and moves
        // the blanks to the end, which is what a descending sort has to give.
        if (descending) std::reverse(expected.begin(), expected.end());
        DataGrid grid;
        BindGrid(grid, c(), QStringLiteral("SELECT ID, Codice FROM Prova"), {QStringLiteral("ID")});
        grid.sortByColumn(QStringLiteral("codice"), descending ? SortDirection::Descending : SortDirection::Ascending,
                          SortCompare::Text);
        ASSERT_EQ(grid.displayRowCount(), int(expected.size()));
        // Going from the last row up, each page is entered at its bottom row and has to end just
        // before the page already read.
        for (int r = grid.displayRowCount() - 1; r >= 0; --r)
            ASSERT_EQ(int(GridValue(grid, r, QStringLiteral("id")).toInt()), expected[size_t(r)].second)
                << "row " << r << (descending ? " descending" : " ascending");
    }
}

TEST_P(GridQuery, DefaultOrderOverSeveralColumnsWithBlanksAndDeclaredTypes) {
    // Few values with blanks in both order columns, so that ties run across pages.
    db::Transaction t = c().transaction();
    // ID 8 gets K2 without a date, ID 11 no code but 2 January. The few combinations repeat over
    // 699 rows, so neither order column identifies a row and the ID must break the ties.
    for (int id = 6; id < 700; ++id)
        c().execute(QStringLiteral("INSERT INTO Prova (ID, Codice, Data, Importo) VALUES (?, ?, ?, ?)"),
                    {Value(id), id % 11 == 0 ? Value::null() : Value(QStringLiteral("K%1").arg(id % 3)),
                     id % 4 == 0 ? Value::null() : Value(LocalDateTime(QDate(2024, 1, 1 + id % 5))),
                     Value(*Money::parse("1.25"))});
    t.commit();
    struct Expected {
        QString code;  // lower case, empty for blank
        QDate day;     // invalid for blank
        int id;
    };
    std::vector<Expected> expected;
    c().forEachRow(QStringLiteral("SELECT ID, Codice, Data FROM Prova"), {}, [&](const db::RowView& r) {
        expected.push_back({r.value(1).isBlank() ? QString() : r.value(1).toText().toLower(),
                            r.isNull(2) ? QDate() : r.value(2).toDateTime().date(), int(r.value(0).toInt())});
        return true;
    });
    // An empty code is less than any other text, which puts blanks first by itself. For the dates
    // this is spelled out: an invalid day comes before a valid one, and two valid days compare as
    // usual.
    std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
        if (a.code != b.code) return a.code < b.code;  // blank first
        if (a.day != b.day) return !a.day.isValid() || (b.day.isValid() && a.day < b.day);
        return a.id < b.id;
    });

    QueryRowsOptions options;
    options.defaultOrder = {QStringLiteral("Codice"), QStringLiteral("Data")};
    // The column is computed by the statement, so its type is declared here.
    options.fieldTypes[QStringLiteral("doppio")] = db::adCurrency;
    DataGrid grid;
    grid.bindQuery(c(), QStringLiteral("SELECT ID, Codice, Data, Importo * 2 AS doppio FROM Prova"),
                   {QStringLiteral("ID")}, options);
    // The columns are numbered in the order of the SELECT list, which dbIndex refers to.
    int index = 0;
    for (const char* key : {"id", "codice", "data", "doppio"}) {
        GridColumn& col = grid.addColumn(QString::fromLatin1(key));
        col.dbIndex = index++;
        col.dbField = QString::fromLatin1(key);
    }
    // ASSERT returns from this lambda only, so the test itself goes on after a failed pass; the
    // text passed in tells which pass it was.
    const auto inOrder = [&](const char* when) {
        ASSERT_EQ(grid.displayRowCount(), int(expected.size())) << when;
        for (int r = 0; r < grid.displayRowCount(); ++r)
            ASSERT_EQ(int(GridValue(grid, r, QStringLiteral("id")).toInt()), expected[size_t(r)].id) << when << " row " << r;
    };
    inOrder("default order");
    // Division rounded up: (699 + 199) / 200 gives 4. One pass from top to bottom may read each
    // page only once.
    EXPECT_EQ(grid.queryRows()->pagesRead(), (int(expected.size()) + QueryRows::PageSize - 1) / QueryRows::PageSize);
    // An amount from an expression reads as money, not as its units.
    EXPECT_EQ(GridValue(grid, 10, QStringLiteral("doppio")), Value(*Money::parse("2.5")));
    grid.sortByColumn(QStringLiteral("id"), SortDirection::Descending, SortCompare::Number);
    EXPECT_EQ(int(GridValue(grid, 0, QStringLiteral("id")).toInt()), 699);
    // Must return to the two default order columns, not just to the key.
    grid.resetSort();
    inOrder("after a column's sort is reset");
}

TEST_P(GridQuery, KeysHoldingBlanksPageEveryRowOnceInEachOrderAndReading) {
    // An archive whose series is NULL, '' or a code, keyed by series and ID:
    // IDs 1 ... 699 (four pages), a description blank in two ways as well.
    db::Transaction t = c().transaction();
    // For every = 4, ID 8 gives NULL, ID 9 an empty text and ID 10 the prefix with 1, as in "S1".
    // NULL and the empty text both count as blank but behave differently in SQL comparisons, so a
    // page boundary falling among them is the hard case.
    const auto blankOrCode = [](int id, int every, const char* prefix) {
        return id % every == 0 ? Value::null() : id % every == 1 ? Value(QString()) : Value(QStringLiteral("%1%2").arg(prefix).arg(id % 3));
    };
    for (int id = 6; id < 700; ++id)
        c().execute(QStringLiteral("INSERT INTO Prova (ID, Codice, Descr) VALUES (?, ?, ?)"),
                    {Value(id), blankOrCode(id, 4, "S"), blankOrCode(id, 5, "D")});
    t.commit();
    std::vector<int> all(699);
    for (int i = 0; i < 699; ++i) all[size_t(i)] = i + 1;
    // The pages visited (699 rows of 200: four pages): from the first on,
    // from the last back, and from a middle one found by its position
    // (counted from the start, then from the end) outward.
    const std::vector<std::pair<const char*, std::vector<int>>> readings{
        {"forward", {0, 1, 2, 3}}, {"backward", {3, 2, 1, 0}}, {"from the second", {1, 2, 3, 0}},
        {"from the third", {2, 3, 1, 0}}};
    struct Order {
        const char* field;  // empty: the keys
        bool descending;
    };
    for (const Order& order : {Order{"", false}, Order{"codice", false}, Order{"codice", true}, Order{"descr", false},
                               Order{"descr", true}, Order{"id", true}}) {
        std::vector<int> firstReading;
        for (const auto& [reading, visit] : readings) {
            // A new object for each reading, so that no page fetched by an earlier one is at hand
            // and the order of the visits decides how each page is found.
            QueryRows rows(c(), QStringLiteral("SELECT ID, Codice, Descr FROM Prova"), {QStringLiteral("Codice"), QStringLiteral("ID")});
            rows.setOrder(QString::fromLatin1(order.field), order.descending);
            ASSERT_EQ(rows.displayCount(), 699);
            // Zero is not an ID in the table, so a row that was not filled in would spoil the
            // comparison.
            std::vector<int> shown(699, 0);
            // The last page is cut short at row 698, the 699th row.
            for (int page : visit)
                for (int r = page * QueryRows::PageSize; r < std::min(699, (page + 1) * QueryRows::PageSize); ++r)
                    shown[size_t(r)] = int(rows.value(r, 0).toInt());
            const auto where = [&] { return std::string(order.field) + (order.descending ? " desc " : " asc ") + reading; };
            std::vector<int> sorted = shown;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, all) << "each row once: " << where();
            // The first reading, forward, is the reference for the other three. Rows may stand in
            // whatever order the blanks lead to, as long as the way of paging does not change it.
            if (firstReading.empty()) firstReading = shown;
            else EXPECT_EQ(shown, firstReading) << "the same order in every reading: " << where();
        }
    }
}

TEST_P(GridQuery, AKeptColumnHoldsWhatIsSetByKeyAcrossPagesOrdersAndConditions) {
    // IDs 1 ... 449: three pages.
    db::Transaction t = c().transaction();
    for (int id = 6; id < 450; ++id)
        c().execute(QStringLiteral("INSERT INTO Prova (ID, Codice) VALUES (?, ?)"), {Value(id), Value(QStringLiteral("K"))});
    t.commit();
    // The values of a kept column are held by key and laid over what the statement returns. The
    // statement still supplies the column, here as a constant false, which shows wherever nothing
    // has been set.
    QueryRowsOptions options;
    options.keptColumns = {QStringLiteral("segnato")};
    options.fieldTypes[QStringLiteral("segnato")] = db::adBoolean;
    DataGrid grid;
    grid.bindQuery(c(), QStringLiteral("SELECT ID, %1 AS segnato FROM Prova").arg(c().dialect().boolLiteral(false)),
                   {QStringLiteral("ID")}, options);
    int index = 0;
    for (const char* key : {"id", "segnato"}) {
        GridColumn& col = grid.addColumn(QString::fromLatin1(key));
        col.dbIndex = index++;
        col.dbField = QString::fromLatin1(key);
    }
    // Refers to the rows object owned through the grid; the same object is used across the sort,
    // the reset and the condition below.
    QueryRows& rows = *grid.queryRows();
    const auto marked = [&](int row) { return GridValue(grid, row, QStringLiteral("segnato")).toBool(); };
    EXPECT_TRUE(grid.setArrayValue(1, 1, Value(true)));                               // ID 2, on the page read
    rows.setKeptValue(QStringLiteral("segnato"), {Value(400)}, Value(true));          // ID 400, never read
    // Setting a value by key must not fetch the page of ID 400: only the first page has been read
    // so far.
    EXPECT_EQ(rows.pagesRead(), 1);
    EXPECT_TRUE(marked(399));  // ascending: row r holds ID r + 1
    EXPECT_FALSE(marked(398));
    grid.sortByColumn(QStringLiteral("id"), SortDirection::Descending, SortCompare::Number);
    // Descending, row r holds ID 449 - r: ID 400 at 49, ID 2 at 447.
    EXPECT_TRUE(marked(49));
    EXPECT_TRUE(marked(447));
    EXPECT_FALSE(marked(448));
    grid.resetSort();
    // The name q stands for the bound statement, so a condition can use its columns.
    rows.setCondition(QStringLiteral("q.ID > 300"));
    // IDs 301 ... 449: ID 400 at row 99.
    ASSERT_EQ(grid.displayRowCount(), 149);
    EXPECT_TRUE(marked(99));
    EXPECT_FALSE(marked(98));
    // ID 2 is outside the condition now, and its value can be changed all the same, because it is
    // found by key and not by row.
    rows.setKeptValue(QStringLiteral("segnato"), {Value(2)}, Value(false));
    std::map<QString, bool> kept;
    for (const auto& [key, value] : rows.keptValues(QStringLiteral("segnato"))) kept[key] = value.toBool();
    // Keys are given back as texts. A value set to false stays in the list and is not dropped as
    // if it had never been set.
    EXPECT_EQ(kept, (std::map<QString, bool>{{QStringLiteral("2"), false}, {QStringLiteral("400"), true}}));
}

// The count statement here leaves out the row of ID 2, to tell which
// statement a count or a reading of the keys took.
TEST_P(GridQuery, AConditionOnTheCountStatementsColumnsIsCountedThereAndItsKeysReadThere) {
    QueryRowsOptions options;
    options.countSelect = QStringLiteral("SELECT ID, Codice FROM Prova WHERE ID <> 2");
    // Lists the columns a condition may name and still be counted on the count statement; any
    // other column sends it to the main statement.
    options.countColumns = {QStringLiteral("ID"), QStringLiteral("Codice")};
    QueryRows rows(c(), QStringLiteral("SELECT ID, Codice, Codice AS Cod FROM Prova"), {QStringLiteral("ID")}, options);
    // Runs the statement that reads the keys under the current condition. The result is sorted
    // because only the set of IDs matters here.
    const auto keys = [&] {
        std::vector<int> ids;
        c().forEachRow(rows.keysSelect(), {}, [&](const db::RowView& r) {
            ids.push_back(int(r.value(0).toInt()));
            return true;
        });
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    struct Case {
        QString condition;
        std::vector<int> ids;  // what the keys' reading gives, and as many rows counted
    };
    // ID 2 shows which statement was used: it is missing where the count statement served and
    // present in the last case, where the main one had to. Codice begins with Cod, so column names
    // must be compared whole.
    const Case cases[] = {
        {QString(), {1, 3, 4, 5}},
        {QStringLiteral("q.ID > 1"), {3, 4, 5}},
        {QStringLiteral("q.Codice <> 'Z' AND q.ID > 1"), {3, 4, 5}},  // "q.Cod" only begins a name
        {QStringLiteral("q.Cod <> 'Z' AND q.ID > 1"), {2, 3, 4, 5}},  // a column the count statement lacks
    };
    for (const Case& k : cases) {
        rows.setCondition(k.condition);
        EXPECT_EQ(rows.displayCount(), int(k.ids.size())) << k.condition.toStdString();
        EXPECT_EQ(keys(), k.ids) << k.condition.toStdString();
    }
}

TEST_P(GridQuery, ManyKeysAreKeptAtOnceWhateverTheOrderOfTheirTexts) {
    QueryRowsOptions options;
    options.keptColumns = {QStringLiteral("segnato")};
    options.fieldTypes[QStringLiteral("segnato")] = db::adBoolean;
    QueryRows rows(c(), QStringLiteral("SELECT ID, %1 AS segnato FROM Prova").arg(c().dialect().boolLiteral(false)),
                   {QStringLiteral("ID")}, options);
    const QString kept = QStringLiteral("segnato");
    // Set one by one first, so that the lists below meet existing entries: 3 is overwritten, while
    // 10 is in neither list and must stay true.
    rows.setKeptValue(kept, {Value(10)}, Value(true));
    rows.setKeptValue(kept, {Value(3)}, Value(true));
    // Texts "1" < "10" < "100" < "2" < "3" < "9", among those set before; negative keys too.
    rows.setKeptValues(kept, {9, 100, 2, -12, 1, 3, -5}, Value(false));
    // The later call wins for a key in both lists: 100 turns from false to true. Keys 4 and 5 are
    // new and fall between existing ones.
    rows.setKeptValues(kept, {5, 100, 4}, Value(true));
    std::map<QString, bool> marks;
    for (const auto& [key, value] : rows.keptValues(kept)) marks[key] = value.toBool();
    // Keys without a row in the table, such as 100 or -12, are kept as well.
    EXPECT_EQ(marks, (std::map<QString, bool>{{"-12", false}, {"-5", false}, {"1", false}, {"10", true}, {"100", true},
                                              {"2", false}, {"3", false}, {"4", true}, {"5", true}, {"9", false}}));
    // Rows in ID order 1 ... 5: the kept marks over what is read.
    std::vector<bool> shown;
    for (int r = 0; r < rows.displayCount(); ++r) shown.push_back(rows.value(r, 1).toBool());
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true}));
}

// Bodies written with TEST_P run only once the suite is instantiated with parameters.
VELMARP_ON_BOTH_ENGINES(GridQuery);

}  // namespace
}  // namespace velmarp
