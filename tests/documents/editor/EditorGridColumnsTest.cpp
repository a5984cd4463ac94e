// The editor's rows grid columns by type flags, the buttons a rights level
// leaves, and the navigation list's moves.

#include <gtest/gtest.h>

#include "editor/DocGridColumns.h"
#include "editor/EditorRules.h"

namespace velmarp::documents {
namespace {

// One row of the table that drives the column tests. Each row pairs a document type and a debug
// flag with the grid expected from DocGridColumns. The rows fill these fields by position, so a
// new or moved field shifts the meaning of every row below, and an empty list means that nothing
// is checked for that aspect.
struct ColumnsCase {
    // Becomes the test name suffix through the lambda at the end of the instantiation, so it must
    // be unique and use only characters googletest accepts in names.
    const char* name;
    TipoDocInfo type;
    bool debug;
    size_t count;
    QStringList firstKeys;   // the grid's first columns, in order
    QStringList shown;       // present and visible
    QStringList hidden;      // present and hidden
    QStringList locked;      // present and locked
    QStringList unlocked;    // present and editable
    QStringList absent;
};

// Takes a plain function pointer, which the captureless lambdas in the table convert to; a lambda
// with captures would not compile here. With nullptr the type keeps its defaults apart from
// Codice.
TipoDocInfo typeWith(void (*set)(TipoDocInfo&)) {
    TipoDocInfo t;
    t.Codice = QStringLiteral("T");
    if (set) set(t);
    return t;
}

class EditorGridColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(EditorGridColumns, FollowTheTypeFlags) {
    const ColumnsCase& c = GetParam();
    const std::vector<DocGridColumn> cols = DocGridColumns(c.type, c.debug);
    // Fatal on purpose: a wrong count ends the test before the loop below indexes into cols. A
    // row's firstKeys must therefore not be longer than its count.
    ASSERT_EQ(cols.size(), c.count);
    for (int i = 0; i < c.firstKeys.size(); ++i) EXPECT_EQ(cols[size_t(i)].key, c.firstKeys[i]) << i;
    // The explicit reference return type avoids copying a column per lookup. A missing key is
    // recorded as a failure and yields a static default column, so the remaining keys are still
    // checked, and a missing column cannot pass as hidden or unlocked just because the default
    // happens to match.
    auto at = [&](const QString& key) -> const DocGridColumn& {
        const int i = DocColumnIndex(cols, key);
        EXPECT_GE(i, 0) << key.toStdString();
        static DocGridColumn none;
        return i < 0 ? none : cols[size_t(i)];
    };
    for (const QString& k : c.shown) EXPECT_TRUE(at(k).visible) << k.toStdString();
    for (const QString& k : c.hidden) EXPECT_FALSE(at(k).visible) << k.toStdString();
    for (const QString& k : c.locked) EXPECT_TRUE(at(k).locked) << k.toStdString();
    for (const QString& k : c.unlocked) EXPECT_FALSE(at(k).locked) << k.toStdString();
    for (const QString& k : c.absent) EXPECT_EQ(DocColumnIndex(cols, k), -1) << k.toStdString();
}

// Counts build on the 31 columns of a type without flags. Withholding adds codrit and aliqrit for
// 33, the position flag adds one for 32, and RichiediEvasione adds six for 37. Debug keeps 31,
// because it changes which columns are visible and not which exist.
INSTANTIATE_TEST_SUITE_P(
    Types, EditorGridColumns,
    ::testing::Values(
        ColumnsCase{"NoFlags", typeWith(nullptr), false, 31, {"articolo", "descrizione", "UM", "Qta"},
                    {"imponibile", "Stato", "datarif"},
                    {"scInc1", "scInc2", "ProgID", "flgIVAIncl", "IDServizio", "sc3", "PrzNetto", "QtaScm"},
                    {"imponibile", "%iva", "imposta", "totale", "scInc1", "Stato", "IDServizio"},
                    {"articolo", "prezzo", "codiva"},
                    {"codrit", "aliqrit", "Posizione", "codartfor", "codnc", "impevaso", "UM2"}},
        ColumnsCase{"DebugShowsTechnicalColumns", typeWith(nullptr), true, 31, {},
                    {"scInc1", "scInc2", "ProgID", "flgIVAIncl"}, {}, {}, {}, {}},
        ColumnsCase{"Withholding", typeWith([](TipoDocInfo& t) { t.GestioneRit = true; }), false, 33, {},
                    {"codrit", "aliqrit"}, {}, {"aliqrit"}, {"codrit"}, {}},
        ColumnsCase{"PositionFirstThenArticle", typeWith([](TipoDocInfo& t) { t.DocFlags = DocFlagPosition; }), false,
                    32, {"Posizione", "articolo"}, {}, {}, {}, {}, {}},
        ColumnsCase{"AllFlags",
                    typeWith([](TipoDocInfo& t) {
                        t.FlgUM2 = t.GestioneRit = t.RichiediEvasione = t.FlgImballi = true;
                        t.DocFlags = DocFlagPosition | DocFlagSupplierCode | DocFlagNonConformity;
                        // The category decides how the RichiediEvasione columns behave. With OC,
                        // datacons and qtp are visible and editable while impevaso is hidden; with
                        // PF, further down, those two are hidden and locked and impevaso is
                        // visible and editable.
                        t.Categoria = QStringLiteral("OC");
                    }),
                    false, 46, {"Posizione", "articolo", "codartfor", "descrizione", "umImb", "qtaImb", "UM", "Qta"},
                    {"datacons", "qtp", "qte", "evasa", "dataevasione", "codnc", "UM2", "qta2"}, {"impevaso"},
                    {"qte", "evasa", "dataevasione"}, {"datacons", "qtp"}, {}},
        ColumnsCase{"ProcessingOfProforma",
                    typeWith([](TipoDocInfo& t) {
                        t.RichiediEvasione = true;
                        t.Categoria = QStringLiteral("PF");
                    }),
                    false, 37, {}, {"impevaso"}, {"datacons", "qtp", "qte", "evasa", "dataevasione"},
                    {"datacons", "qtp", "qte", "evasa", "dataevasione"}, {"impevaso"}, {}}),
    [](const ::testing::TestParamInfo<ColumnsCase>& info) { return std::string(info.param.name); });

TEST(EditorGridColumnsFormats, LoadedFromTheRowColumnsInTheirDisplayFormats) {
    TipoDocInfo t;
    // Needed for the aliqrit case below, since that column exists only when withholding is on.
    t.GestioneRit = true;
    const std::vector<DocGridColumn> cols = DocGridColumns(t, false);
    // Only the Pattern cases carry a format string; Currency, ZeroIfNull and AsStored expect an
    // empty one.
    const struct {
        const char* key;
        const char* rowColumn;
        CellFormat how;
        const char* format;
    } cases[] = {
        {"Qta", "Quantita", CellFormat::Pattern, "0.00###;-0.00###;#"},
        {"prezzo", "Costounitario", CellFormat::Pattern, "#,0.00####;-#,0.00####;0"},
        {"%iva", "Aliquota", CellFormat::Pattern, "0.0#;-0.0#;#"},
        {"imponibile", "TotImp", CellFormat::Currency, ""},
        {"totale", "TotRiga", CellFormat::Currency, ""},
        {"aliqrit", "AliqRit", CellFormat::Pattern, "0.0#;-0.0#;#"},
        {"RifNumero", "RifNumero", CellFormat::ZeroIfNull, ""},
        {"articolo", "Articolo", CellFormat::AsStored, ""},
        {"IDServizio", "", CellFormat::AsStored, ""},
    };
    for (const auto& c : cases) {
        const DocGridColumn& col = cols[size_t(DocColumnIndex(cols, QString::fromLatin1(c.key)))];
        EXPECT_EQ(col.rowColumn, QString::fromLatin1(c.rowColumn)) << c.key;
        EXPECT_EQ(col.cellFormat, c.how) << c.key;
        EXPECT_EQ(col.format, QString::fromLatin1(c.format)) << c.key;
    }
}

// A level is applied to the buttons already available. NONE and VIEW clear all three, and EDIT
// clears the last but does not turn on a first button that was off. PRINT sets the second even
// when starting from all false. DELETE and an empty level leave their input as it was.
TEST(EditorRights, ButtonsByLevel) {
    const DocButtons all{true, true, true};
    const struct {
        const char* level;
        DocButtons from, expected;
    } cases[] = {
        {"NONE", all, {false, false, false}},  {"VIEW", all, {false, false, false}},
        {"PRINT", all, {false, true, false}},  {"PRINT", {false, false, false}, {false, true, false}},
        {"EDIT", all, {true, true, false}},    {"EDIT", {false, true, false}, {false, true, false}},
        {"FULL", all, {true, true, true}},     {"DELETE", {true, false, true}, {true, false, true}},
        {"", {false, true, true}, {false, true, true}},
    };
    for (const auto& c : cases) {
        const DocButtons b = ApplyRightsLevel(QString::fromLatin1(c.level), c.from);
        EXPECT_EQ(b.conferma, c.expected.conferma) << c.level;
        EXPECT_EQ(b.stampa, c.expected.stampa) << c.level;
        EXPECT_EQ(b.elimina, c.expected.elimina) << c.level;
    }
}

}  // namespace
}  // namespace velmarp::documents
