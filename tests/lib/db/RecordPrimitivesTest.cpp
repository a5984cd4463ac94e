/*
 * Checks the helpers that look up, convert, copy and stamp record values, and the SQL literals and
 * names built for each engine. The parameterised tests run on both engines: SetUp gives each of
 * them a new database in which Prova holds the rows a, b and c, so rows added by one test never
 * reach another. The plain tests at the end open no connection; they call the value conversions,
 * the literal builders, the named cache and the dialects directly, and one of them relies on no
 * lookup connection being set.
 */
#include <gtest/gtest.h>

#include "DbTestTable.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "db/DbError.h"
#include "db/LookupConnection.h"
#include "db/RecordPrimitives.h"
#include "db/RecordsetCache.h"
#include "db/SqlLiteral.h"
#include "db/WorkTables.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;

namespace {

class RecordPrimitivesTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        db_ = std::make_unique<velmarp::test::TestDatabase>(GetParam());
        velmarp::test::CreateProvaTables(c());
        // Codice and Importo alone are filled; the tests of empty values read Data, Descr and
        // Prezzo, which are left out here.
        for (const char* k : {"a", "b", "c"})
            c().execute("INSERT INTO Prova (Codice, Importo) VALUES (?, ?)", {k, Money::fromInt(1)});
    }
    // Dereferences db_, which is null until SetUp has run.
    Connection& c() { return db_->connection(); }
    std::unique_ptr<velmarp::test::TestDatabase> db_;
};

TEST_P(RecordPrimitivesTest, DLookupGivesTheFirstRowOrTheTypesEmptyValue) {
    // ID > 1 leaves b and c, and the first of them answers.
    EXPECT_EQ(DLookup(c(), "Prova", "Codice", "ID > 1"), Value("b"));
    // The row is stored as "c": the comparison has to ignore case on both engines.
    EXPECT_EQ(DLookup(c(), "Prova", "Importo", "Codice = " + SqlValue("C", adVarWChar, c())), Value(Money::fromInt(1)));
    // With no matching row the field's type picks the answer: 0 for an amount, empty text, false
    // for a yes/no, and null for a date.
    EXPECT_EQ(DLookup(c(), "Prova", "Importo", "Codice = 'zz'"), Value(0));
    EXPECT_EQ(DLookup(c(), "Prova", "Codice", "Codice = 'zz'"), Value(QString()));
    EXPECT_EQ(DLookup(c(), "Prova", "Attivo", "Codice = 'zz'"), Value(false));
    EXPECT_TRUE(DLookup(c(), "Prova", "Data", "Codice = 'zz'").isNull());
    // A whole SELECT may stand in place of the table name; its own ORDER BY then decides which row
    // is first, here c.
    EXPECT_EQ(DLookup(c(), "SELECT Codice FROM Prova ORDER BY ID DESC", "codice"), Value("c"));
    // An unknown column is an error, not an empty value.
    EXPECT_THROW(DLookup(c(), "Prova", "Nope"), DbError);
}

TEST_P(RecordPrimitivesTest, GetFieldValueReplacesNullByTheTypesEmptyValue) {
    Recordset rs = OpenStaticRecordset(c(), "Prova");
    // A null date reads as 0 here, whereas DLookup leaves the date of a missing row null.
    EXPECT_EQ(GetFieldValue(rs, "Data"), Value(0));
    EXPECT_EQ(GetFieldValue(rs, "Descr"), Value(QString()));
    EXPECT_EQ(GetFieldValue(rs, "Prezzo"), Value(Decimal8()));
    EXPECT_EQ(GetFieldValue(rs, "Codice"), Value("a"));
}

TEST_P(RecordPrimitivesTest, MoveRecordStaysInsideAndFindRecordRequeries) {
    Recordset rs = OpenStaticRecordset(c(), "Prova");
    const QStringList key{"Codice"};
    // The recordset opens on a, so Previous has nowhere to go and answers a again; Next from c
    // stays on c in the same way.
    EXPECT_EQ(MoveRecord(MoveDirection::Previous, rs, key), std::vector<Value>{Value("a")});
    EXPECT_EQ(MoveRecord(MoveDirection::Last, rs, key), std::vector<Value>{Value("c")});
    EXPECT_EQ(MoveRecord(MoveDirection::Next, rs, key), std::vector<Value>{Value("c")});
    // The values come back in the order of the names asked for.
    EXPECT_EQ(MoveRecord(MoveDirection::First, rs, {"Codice", "Importo"}),
              (std::vector<Value>{Value("a"), Value(Money::fromInt(1))}));
    // Inserted after rs was opened: FindRecord can see it only by running the query again.
    c().execute("INSERT INTO Prova (Codice) VALUES ('d')");
    EXPECT_TRUE(FindRecord(rs, "Codice", "D")) << "a row added since opening is found";
    EXPECT_FALSE(FindRecord(rs, "Codice", "zz"));
    CloseRecordset(rs);
    EXPECT_FALSE(rs.isOpen());
    // A closed recordset gives an empty list instead of an error.
    EXPECT_TRUE(MoveRecord(MoveDirection::Next, rs, key).empty());
}

TEST_P(RecordPrimitivesTest, CopyAndStampARow) {
    // A fixed time lets the stamped Time be compared exactly.
    FixedClock clock(LocalDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    SetClock(&clock);
    Recordset source = c().query("SELECT * FROM Prova WHERE Codice = 'b'");
    Recordset target = c().openForEdit("Prova");
    target.addNew();
    CopyRecordFields(source, target, true);
    // The stamp writes into the row being edited, so it has to come before update().
    StampRecord(target, "un.utente.dal.nome.molto.lungo");
    target.update();
    // The copy is numbered by the table and does not take over the ID of b.
    EXPECT_NE(target.integer("ID"), source.integer("ID"));
    EXPECT_EQ(target.text("Codice"), "b");
    // The 30 characters of the name are cut to the first 20.
    EXPECT_EQ(target.text("User"), "un.utente.dal.nome.m");
    EXPECT_EQ(target.dateTime("Time"), clock.now());
    // Mode tells a row stamped while being added (2) from one stamped on a later edit (1).
    EXPECT_EQ(target.integer("Mode"), 2);
    target.setValue("Codice", "e");
    StampRecord(target, "io");
    target.update();
    EXPECT_EQ(target.integer("Mode"), 1);
    // SetClock holds the address of a local, so it is taken back before the test returns.
    SetClock(nullptr);
}

TEST_P(RecordPrimitivesTest, SharedWorkTableRowsBelongToOneWorkstation) {
    const QString table = SharedWorkTable("StampaProva");
    c().execute("CREATE TABLE " + WorkTableCreateName(c().dialect(), table) + " (IDPC TEXT, Riga INTEGER)");
    EXPECT_TRUE(c().tableNames().contains(table, Qt::CaseInsensitive));
    for (const char* pc : {"PC1", "PC2"}) c().execute("INSERT INTO " + table + " (IDPC, Riga) VALUES (?, 1)", {pc});
    // One of the two rows is PC1's; the lookup below finds that of PC2 still there.
    EXPECT_EQ(ClearWorkRows(c(), table, "PC1"), 1);
    EXPECT_EQ(DLookup(c(), table, "IDPC"), Value("PC2"));
    // The hyphen and the space both turn into underscores, which makes a plain table name.
    EXPECT_EQ(WorkstationWorkTable("host-1 mario", "Stampa"), "zTEMP_host_1_mario_Stampa");
    EXPECT_TRUE(IsWorkTable("ztemp_x"));
}

VELMARP_ON_BOTH_ENGINES(RecordPrimitivesTest);

TEST(RecordValuesTest, ValueForFieldAndFieldText) {
    EXPECT_EQ(ValueForField(Value(""), adInteger), Value(0));
    EXPECT_TRUE(ValueForField(Value(""), adDate).isNull());
    // Zero counts as no date, just as empty text does.
    EXPECT_TRUE(ValueForField(Value(0), adDate).isNull());
    EXPECT_EQ(ValueForField(Value::null(), adBoolean), Value(false));
    EXPECT_EQ(ValueForField(Value::null(), adVarWChar), Value(QString()));
    EXPECT_TRUE(ValueForField(Value::null(), adBigInt).isEmpty());
    // Text for a field is written with a decimal comma, unlike the literals for SQL.
    EXPECT_EQ(FieldText(Value(*Decimal8::parse("1234.5")), adDouble), "1234,5");
    EXPECT_EQ(FieldText(Value(LocalDateTime(QDate(2024, 1, 1), QTime(12, 0))), adDate), "2024-01-01 12:00:00");
    EXPECT_EQ(FieldText(Value(0), adDate), "");
    EXPECT_EQ(FieldText(Value(true), adBoolean), "1");
    EXPECT_EQ(FieldText(Value::null(), adVarWChar), "");
}

TEST(RecordValuesTest, LiteralsFollowTheLookupConnectionsEngine) {
    const QDateTime noon = LocalDateTime(QDate(2024, 1, 1), QTime(12, 0));
    // With neither a connection nor a dialect given, and no lookup connection set, the SQLite
    // forms come out.
    EXPECT_EQ(SqlValue(noon, adDate), "'2024-01-01 12:00:00'");
    // The Ansi form keeps the day and sets the time to midnight.
    EXPECT_EQ(SqlValueAnsi(noon, adDate), "'2024-01-01 00:00:00'");
    // Decimals are written as whole numbers of hundred-millionths: 1234.5 x 100,000,000 =
    // 123450000000.
    EXPECT_EQ(SqlValue(*Decimal8::parse("1234.5"), adDouble), "123450000000");
    EXPECT_EQ(SqlValue(true, adBoolean), "1");
    EXPECT_EQ(SqlValue(noon, adDate, Dialect::of(Engine::PostgreSQL)), "TIMESTAMP '2024-01-01 12:00:00'");
    EXPECT_EQ(SqlValueAnsi(true, adBoolean, Dialect::of(Engine::PostgreSQL)), "TRUE");
    EXPECT_THROW(SqlValueAnsi(noon, DateOnlyLiteralCode), DbError);
    EXPECT_EQ(LookupConnection(), nullptr);
}

TEST(RecordValuesTest, NamedRecordsetCache) {
    EXPECT_FALSE(IsCachedSource("Clienti"));
    // Closing an empty cache is allowed.
    CloseCachedSources();
    Recordset closed;
    CacheRecordset("Clienti", closed);
    // The name alone counts, in any case, even though the recordset under it is closed; part of a
    // name does not match.
    EXPECT_TRUE(IsCachedSource("CLIENTI"));
    EXPECT_FALSE(IsCachedSource("Client"));
    CloseCachedSources();
    EXPECT_FALSE(IsCachedSource("Clienti"));
    EXPECT_FALSE(CachedRecordset().isOpen());
}

TEST(RecordValuesTest, IdentifiersAreQuotedOnlyWhenReserved) {
    const Dialect& s = Dialect::of(Engine::SQLite);
    const Dialect& p = Dialect::of(Engine::PostgreSQL);
    EXPECT_EQ(s.identifier("esczDatIni"), "esczDatIni");
    EXPECT_EQ(p.identifier("esczDatIni"), "esczDatIni");
    EXPECT_EQ(s.identifier("User"), "\"User\"");
    // PostgreSQL folds unquoted names to lower case, so the quoted form is lowered too and still
    // meets the same column.
    EXPECT_EQ(p.identifier("Desc"), "\"desc\"");
    EXPECT_EQ(p.identifier("a\"b c"), "\"a\"\"b c\"");
    // Each part of a dotted name is judged by itself.
    EXPECT_EQ(s.identifier("work.Time"), "work.\"Time\"");
}

}  // namespace
