/*
 * Checks how the filters held by a grid become text and how records are put into its rows. Small
 * helpers build the filters, a fresh grid takes them, and they are written out both as an SQL
 * condition and as a formula. The SQL is also run on real tables, since a condition can look right
 * and still pick the wrong rows. The later tests cover spreadsheet column letters and loading a
 * recordset, either replacing the rows or inserting before one.
 */
#include <gtest/gtest.h>

#include "core/LocalDateTime.h"
#include "db/Dialect.h"
#include "db/Recordset.h"
#include "db/SchemaModel.h"
#include "grid/DataGrid.h"
#include "grid/GridFilter.h"
#include "grid/GridFilterText.h"
#include "grid/GridHelpers.h"
#include "grid/GridListText.h"
#include "grid/GridWorkbook.h"
#include "support/DbTestSupport.h"

namespace velmarp {
namespace {

// A grid with a numeric "codice", a date "data", a text "key" and a yes/no "attivo".
void AddColumns(DataGrid& grid) {
    // The grid type decides how a filter value is written: a bare number, a quoted date, quoted
    // text, or 1 for yes. No database field type is set on these columns.
    AddGridColumn(grid, "codice", "Codice", 900, AlignRight, {}, false, true, false, 0, GridType::Double);
    AddGridColumn(grid, "data", "Data", 1200, AlignLeft, {}, false, true, false, 0, GridType::Date);
    AddGridColumn(grid, "key", "Chiave", 1200, AlignLeft, {}, false, true, false, 0, GridType::Text);
    AddGridColumn(grid, "attivo", "Attivo", 600, AlignCentre, {}, false, true, false, 0, GridType::Boolean);
}

// The name is more than a label: a number after # in it wins over op, so "01#6" with Less is
// written as an equality.
GridFilter Filter(const QString& name, const QString& column, int op, Value first, Value second = {}) {
    GridFilter f;
    f.name = name;
    f.columnKey = column;
    f.op = op;
    f.first = std::move(first);
    f.second = std::move(second);
    return f;
}

// With include false the list is written as NOT IN. The first value stays empty because the items
// are taken from list.
GridFilter InList(const QString& column, bool include, const QStringList& items) {
    GridFilter f = Filter("in", column, FilterOp::InList, {});
    f.include = include;
    f.list = items;
    return f;
}

struct FilterCase {
    const char* what;
    std::vector<GridFilter> filters;
    QString sql;      // on SQLite
    QString formula;  // with table Doc
};

TEST(GridFilterText, WritesEachOperatorInSqlAndFormula) {
    const QDateTime jan1 = LocalDateTime(QDate(2024, 1, 1)), feb1 = LocalDateTime(QDate(2024, 2, 1));
    // In SQL -12.5 times 100000000 gives -1250000000, while the formula keeps -12.5 in brackets.
    // The list "", "A", " B", "" loses its empty ends and the blank before B. In LIKE patterns %
    // and _ get a backslash so that they match only themselves; InStr needs no such escape. Single
    // quotes are doubled in SQL, double quotes in the formula.
    const std::vector<FilterCase> cases = {
        {"operator from the name, then between dates",
         {Filter("01#6", "codice", FilterOp::Less, Value(5)), Filter("f2", "data", FilterOp::Between, jan1, feb1)},
         "(codice = 5) AND (data BETWEEN '2024-01-01 00:00:00' AND '2024-02-01 00:00:00')",
         "({Doc.codice} = 5) and ({Doc.data} >= #2024-01-01# and {Doc.data} <= #2024-02-01#)"},
        {"excluded list, commas at both ends dropped, a reserved word quoted",
         {InList("key", false, {"", "A", " B", ""})},
         "(\"key\" NOT IN ('A','B'))",
         "(not ({Doc.key} = \"A\" or {Doc.key} = \"B\"))"},
        {"quotes in text values",
         {Filter("x", "key", FilterOp::NotEqual, Value("l'uomo \"giusto\""))},
         "(\"key\" <> 'l''uomo \"giusto\"')",
         "({Doc.key} <> \"l'uomo \"\"giusto\"\"\")"},
        {"contains keeps its own wildcards literal",
         {Filter("x", "key", FilterOp::Contains, Value("50%_off"))},
         "(\"key\" LIKE '%50\\%\\_off%' ESCAPE '\\')",
         "(InStr(UpperCase(ToText({Doc.key})), UpperCase(\"50%_off\")) > 0)"},
        {"does not contain, plain text",
         {Filter("01#16392", "key", FilterOp::Contains, Value("ros"))},
         "(NOT \"key\" LIKE '%ros%' ESCAPE '\\')",
         "(InStr(UpperCase(ToText({Doc.key})), UpperCase(\"ros\")) = 0)"},
        {"decimals in units of 1e-8 without a field type, negatives and yes/no",
         {Filter("a", "codice", FilterOp::GreaterEqual, Value(*Decimal8::parse("-12.5"))),
          Filter("b", "attivo", FilterOp::Equal, Value(true))},
         "(codice >= -1250000000) AND (attivo = 1)",
         "({Doc.codice} >= (-12.5)) and ({Doc.attivo} = TRUE)"},
        {"a number that does not read is NULL, never the text",
         {Filter("a", "codice", FilterOp::Equal, Value("1; DROP TABLE x"))},
         "(codice = NULL)",
         "({Doc.codice} = \"\")"},
    };
    for (const FilterCase& c : cases) {
        DataGrid grid;
        AddColumns(grid);
        for (const GridFilter& f : c.filters) grid.addFilter(f);
        EXPECT_EQ(GridFilterSql(grid, db::Dialect::of(db::Engine::SQLite)), c.sql) << c.what;
        EXPECT_EQ(GridFilterFormula(grid, "Doc"), c.formula) << c.what;
    }
    // Without filters the condition is an empty string, so a caller can't put WHERE in front of it
    // unchecked.
    DataGrid none;
    AddColumns(none);
    EXPECT_EQ(GridFilterSql(none), "");
    none.addFilter(Filter("a", "codice", FilterOp::Equal, Value(7)));
    // An empty table name drops the point as well, giving {codice} and not {.codice}.
    EXPECT_EQ(GridFilterFormula(none, {}), "({codice} = 7)");
    EXPECT_EQ(GridFilterSql(none, db::Dialect::of(db::Engine::PostgreSQL)), "(codice = 7)");
}

class GridFilterSqlOnEngines : public ::testing::TestWithParam<db::Engine> {};

// The conditions run as they are written against real rows: amounts are
// compared in ten-thousandths, quantities in units of 1e-8, names through the
// dialect, whatever the engine.
TEST_P(GridFilterSqlOnEngines, SelectsTheRowsTheFiltersShow) {
    test::TestDatabase db(GetParam());
    db::Connection& c = db.connection();
    c.execute("CREATE TABLE Righe (Nome TEXT, Importo BIGINT, Qta BIGINT, N INTEGER)");
    struct Row { const char* nome; const char* importo; const char* qta; int n; };
    // The values sit on the edges of the cases: 12.49 is just under the 12.50 limit, and N is 2 on
    // two rows, so the number alone can't single out "Verdi 50%".
    for (const Row& r : {Row{"Rossi", "12.50", "1.5", 1}, Row{"Bianchi", "12.49", "2", 2}, Row{"Verdi 50%", "100", "3.25", 2},
                         Row{"Rossetti", "-4", "0.125", 3}})
        c.execute("INSERT INTO Righe (Nome, Importo, Qta, N) VALUES (?, ?, ?, ?)",
                  {Value(r.nome), Value(*Money::parse(r.importo)), Value(*Decimal8::parse(r.qta)), Value(r.n)});
    // The field type tells the SQL writer which scale the column is stored in: 12,5 has to be
    // compared as 125000 for an amount but as 1250000000 for a quantity.
    auto column = [](DataGrid& grid, const char* key, const char* field, int fieldType, int valueType) {
        GridColumn& col = grid.addColumn(key);
        col.dbField = field;
        col.fieldType = fieldType;
        col.valueType = valueType;
    };
    // Reads a number as a user types it, with a decimal comma. The result is dereferenced
    // unchecked, so the text must be readable as a number.
    auto typed = [](const char* text) { return *FilterValueFromText(text, GridType::Double); };
    struct Case {
        const char* what;
        std::vector<GridFilter> filters;
        QStringList names;
    };
    // Names are listed alphabetically to match the ORDER BY. Between 1,5 and 3 keeps 1.5 itself
    // and 2, but not 3.25. List items stay text until the condition is written, where 0,125
    // becomes 12500000. ROSS also rules out Rossi, so case is ignored.
    const std::vector<Case> cases = {
        {"an amount from 12,50", {Filter("a", "importo", FilterOp::GreaterEqual, typed("12,5"))}, {"Rossi", "Verdi 50%"}},
        {"a negative amount", {Filter("a", "importo", FilterOp::Less, typed("0"))}, {"Rossetti"}},
        {"quantities between", {Filter("q", "qta", FilterOp::Between, typed("1,5"), typed("3"))}, {"Bianchi", "Rossi"}},
        {"a list of quantities", {InList("qta", true, {"0,125", "3,25"})}, {"Rossetti", "Verdi 50%"}},
        {"whole numbers and text containing a wildcard",
         {Filter("n", "n", FilterOp::Equal, typed("2")), Filter("t", "nome", FilterOp::Contains, Value("50%"))},
         {"Verdi 50%"}},
        {"text not containing", {Filter("t", "nome", FilterOp::NotContains, Value("ROSS"))}, {"Bianchi", "Verdi 50%"}},
    };
    for (const Case& k : cases) {
        DataGrid grid;
        column(grid, "nome", "Nome", db::adVarWChar, GridType::Text);
        column(grid, "importo", "Importo", db::adCurrency, GridType::Double);
        column(grid, "qta", "Qta", db::adDouble, GridType::Double);
        column(grid, "n", "N", db::adInteger, GridType::Double);
        for (const GridFilter& f : k.filters) grid.addFilter(f);
        // Each case has at least one filter, so the condition is not empty and can follow WHERE
        // directly.
        const QString where = GridFilterSql(grid, c.dialect());
        QStringList names;
        c.forEachRow("SELECT Nome FROM Righe WHERE " + where + " ORDER BY Nome", {}, [&](const db::RowView& r) {
            names << r.value(0).toText();
            return true;
        });
        EXPECT_EQ(names, k.names) << k.what << ": " << where.toStdString();
    }
}

VELMARP_ON_BOTH_ENGINES(GridFilterSqlOnEngines);

TEST(GridFilterText, SpreadsheetColumnNames) {
    // The letters count in base 26 without a zero: 52 is 1 * 26 + 26, so AZ, and 702 is 26 * 26 +
    // 26, so ZZ. XFD is 24 * 676 + 6 * 26 + 4 = 16384. Numbers below 1 have no letters.
    const std::vector<std::pair<int, QString>> cases = {{0, ""},    {-3, ""},    {1, "A"},     {26, "Z"},  {27, "AA"},
                                                         {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [number, name] : cases) EXPECT_EQ(ExcelColumnName(number), name) << number;
}

TEST(GridListText, LoadsRecordsKeepingTypesAndInsertsBeforeARow) {
    test::TestDatabase db(db::Engine::SQLite);
    db.connection().execute("CREATE TABLE T (Codice TEXT, Importo INTEGER, Nota TEXT)");
    // The literal is split after \x01 because the b would otherwise be read as another hex digit
    // of the escape.
    db.connection().execute("INSERT INTO T VALUES ('N1', 10, 'a\x01" "b'), ('N2', 20, NULL)");
    DataGrid grid;
    AddGridColumn(grid, "codice", "Codice", 900);
    AddGridColumn(grid, "vuota", "Senza campo", 900);
    AddGridColumn(grid, "nota", "Nota", 900);
    AddGridColumn(grid, "importo", "Importo", 900, AlignRight, {}, false, true, false, 0, GridType::Double);
    grid.setDataArray(ValueGrid(4, 2));
    SetGridValue(grid, 0, "codice", Value("E1"));
    SetGridValue(grid, 1, "codice", Value("E2"));

    // The fields come in another order than the grid columns, so the values land right only when
    // matched by name.
    db::Recordset rs = db.connection().query("SELECT Codice, Importo, Nota FROM T ORDER BY Codice");
    GridListText(grid, rs, 1);
    auto codes = [&] {
        QStringList out;
        for (int r = 0; r < grid.displayRowCount(); ++r) out << GridValue(grid, r, "codice").toText();
        return out;
    };
    EXPECT_EQ(codes(), (QStringList{"E1", "N1", "N2", "E2"}));
    EXPECT_EQ(GridValue(grid, 1, "importo").toInt(), 10);
    EXPECT_EQ(GridValue(grid, 1, "nota").toText(), QString("a\x01" "b")) << "separator characters arrive as they were";
    EXPECT_TRUE(GridValue(grid, 1, "vuota").isBlank());

    // Without a row the whole content is replaced. The recordset is the one the first call has
    // already read through.
    GridListText(grid, rs);
    EXPECT_EQ(codes(), (QStringList{"N1", "N2"}));
    db::Recordset empty = db.connection().query("SELECT Codice, Importo, Nota FROM T WHERE 1 = 0");
    // Inserting no records must leave the rows alone, not clear them.
    GridListText(grid, empty, 0);
    EXPECT_EQ(codes(), (QStringList{"N1", "N2"}));
}

TEST(GridListText, InsertingKeepsTheRowsAFilterLeftOut) {
    test::TestDatabase db(db::Engine::SQLite);
    db.connection().execute("CREATE TABLE T (Codice TEXT)");
    db.connection().execute("INSERT INTO T VALUES ('N1')");
    DataGrid grid;
    AddGridColumn(grid, "codice", "Codice", 900);
    grid.setDataArray(ValueGrid(1, 3));
    for (int r = 0; r < 3; ++r) SetGridValue(grid, r, "codice", Value(QStringList{"E1", "X2", "E3"}[r]));
    GridFilter f;
    f.columnKey = "codice";
    f.op = FilterOp::Contains;
    f.first = Value("E");
    grid.addFilter(f);
    grid.applyFilters();
    ASSERT_EQ(grid.displayRowCount(), 2);

    db::Recordset rs = db.connection().query("SELECT Codice FROM T");
    // Display row 1 is data row 2; taken as a data row, the 1 would put N1 before X2. Afterwards
    // all four rows are shown, X2 and N1 included, although neither contains the filter text.
    GridListText(grid, rs, 1);  // before E3, shown second
    QStringList codes;
    for (int r = 0; r < grid.displayRowCount(); ++r) codes << GridValue(grid, r, "codice").toText();
    EXPECT_EQ(codes, (QStringList{"E1", "X2", "N1", "E3"}));
}

}  // namespace
}  // namespace velmarp
