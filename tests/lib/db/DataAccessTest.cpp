// The same data-access cases on SQLite and on PostgreSQL: both engines must
// give the same answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/DbTestSupport.h"
#include "DbTestTable.h"
#include "core/LocalDateTime.h"
#include "db/DbError.h"
#include "db/SqlLiteral.h"
#include "db/TableInserter.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"

using namespace velmarp;
using namespace velmarp::db;
using velmarp::test::TestDatabase;

namespace {

// Gives each test its own TestDatabase on the engine passed as parameter, with the Prova tables
// created in it. The helpers all work through the one connection c(), so they take part in any
// transaction the test has open.
class DataAccessTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        db_ = std::make_unique<TestDatabase>(GetParam());
        velmarp::test::CreateProvaTables(c());
    }
    Connection& c() { return db_->connection(); }
    const Dialect& d() { return c().dialect(); }
    void insert(const QString& codice, const QString& descr, Value importo = Value::null()) {
        c().execute("INSERT INTO Prova (Codice, Descr, Importo) VALUES (?, ?, ?)", {codice, descr, importo});
    }
    // Keeps the order of the rows, so comparing with a list checks the sorting as well as the
    // selection. The query has to return a column Codice.
    QStringList codes(const QString& sql, const std::vector<Value>& params = {}) {
        QStringList out;
        Recordset rs = c().query(sql, params);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out << rs.text("Codice");
        return out;
    }
    // Gives 0 when f throws nothing, so a statement wrongly accepted shows as a wrong number.
    // Exceptions other than DbError pass through and fail the test.
    long errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const DbError& e) {
            return e.number();
        }
        return 0;
    }
    std::unique_ptr<TestDatabase> db_;
};

const QDateTime noon = LocalDateTime(QDate(2024, 1, 1), QTime(12, 0, 0));
// The leap day with no time of day, used below wherever the edge of a day or of February matters.
const QDateTime midnight = LocalDateTime(QDate(2024, 2, 29));

TEST_P(DataAccessTest, EveryTypeRoundTripsThroughParameters) {
    // Uses all four decimals of Money, and the next value all eight of Decimal8, so a column that
    // went through a coarser type would show it.
    const Money amount = *Money::parse("-1234.5678");
    const Decimal8 price = *Decimal8::parse("0.12345678");
    c().execute("INSERT INTO Prova (Codice, Descr, Importo, Prezzo, Data, Attivo, esczDatIni) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {"A1", QString::fromUtf8("Perché è già l'ora — «più»"), amount, price, noon, true, midnight});
    // A row with nothing but its code, to read back nulls and the column default.
    c().execute("INSERT INTO Prova (Codice) VALUES (?)", {"A2"});

    Recordset rs = c().query("SELECT * FROM Prova ORDER BY ID");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.text("Descr"), QString::fromUtf8("Perché è già l'ora — «più»"));
    EXPECT_EQ(rs.value("Importo"), Value(amount));
    EXPECT_EQ(rs.value("Prezzo"), Value(price));
    EXPECT_EQ(rs.value("Data"), Value(noon));
    EXPECT_EQ(rs.value("esczDatIni"), Value(midnight));
    EXPECT_EQ(rs.value("Attivo"), Value(true));
    rs.moveNext();
    for (const char* f : {"Descr", "Importo", "Prezzo", "Data", "esczDatIni"}) EXPECT_TRUE(rs.value(f).isNull()) << f;
    EXPECT_EQ(rs.value("Attivo"), Value(false)) << "a yes/no column defaults to false";
    // The index is asked for in lower case and the field still answers with the catalogue's
    // currency type, not with the integer the engine stores.
    EXPECT_EQ(rs.field(rs.fieldIndex("importo")).typeCode, adCurrency);
}

TEST_P(DataAccessTest, TypesAreKnownWithoutRows) {
    // No row satisfies this, so the types can't be guessed from values and have to come from the
    // columns themselves.
    Recordset rs = c().query("SELECT Importo, Data, Attivo, Codice FROM Prova WHERE ID < 0");
    EXPECT_TRUE(rs.isEmpty());
    EXPECT_EQ(rs.field(0).typeCode, adCurrency);
    EXPECT_EQ(rs.field(1).typeCode, adDate);
    EXPECT_EQ(rs.field(2).typeCode, adBoolean);
    // The width of Codice; the tests further down use eleven characters to go one past it.
    EXPECT_EQ(rs.field(3).size, 10);
}

// A view's column that shows a table's column, under a name of its own and
// through a second view, reads as that column; an expression in a view keeps
// the engine's own value.
TEST_P(DataAccessTest, AViewsColumnsReadAsTheTableColumnsTheyShow) {
    const Money amount = *Money::parse("1234.5");
    const Decimal8 price = *Decimal8::parse("12.34567");
    c().execute("INSERT INTO Prova (Codice, Importo, Prezzo, Data) VALUES (?, ?, ?, ?)", {"V1", amount, price, noon});
    c().execute("CREATE VIEW vImporti AS SELECT Codice AS Voce, Importo AS Totale, Prezzo AS Listino, Data AS Giorno, "
                "Importo + Importo AS Doppio FROM Prova");
    // A view over a view: Unitario leads back to Prezzo through Listino, two renamings away.
    c().execute("CREATE VIEW vListino AS SELECT Voce, Listino AS Unitario FROM vImporti");
    Recordset rs = c().query("SELECT * FROM vImporti");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value("Totale"), Value(amount));
    EXPECT_EQ(rs.value("Listino"), Value(price));
    EXPECT_EQ(rs.value("Giorno"), Value(noon));
    // MoneyOf turns whatever value the engine gives for the sum into money: 1234.5 twice is 2469.
    EXPECT_EQ(MoneyOf(rs.value("Doppio")), *Money::parse("2469"));
    EXPECT_EQ(c().query("SELECT Unitario FROM vListino").value(0), Value(price));
}

TEST_P(DataAccessTest, LiteralsWriteWhatParametersWrite) {
    const Value row[] = {Value("L'1"), Value(*Money::parse("10.0001")), Value(*Decimal8::parse("3.5")), Value(noon),
                         Value(true)};
    const int types[] = {adVarWChar, adCurrency, adDouble, adDate, adBoolean};
    QStringList lits;
    // Value and type code are paired by position, and both follow the column list of the INSERT
    // below.
    for (int i = 0; i < 5; ++i) lits << SqlValue(row[i], types[i], c());
    c().execute("INSERT INTO Prova (Codice, Importo, Prezzo, Data, Attivo) VALUES (" + lits.join(", ") + ")");
    // The code is looked up as l'1 although L'1 was stored, so the match depends on the quote
    // being escaped and on case being ignored.
    Recordset rs = c().query("SELECT * FROM Prova WHERE Codice = " + SqlValue("l'1", adVarWChar, c()) +
                             " AND Data = " + SqlValue(noon, adDBDate, c()) + " AND Attivo = " + SqlValue(true, adBoolean, c()));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.money("Importo"), *Money::parse("10.0001"));
    EXPECT_EQ(rs.decimal("Prezzo"), *Decimal8::parse("3.5"));
    // Only the day: -7 with SqlValue, 7 with SqlValueAnsi.
    EXPECT_EQ(c().query("SELECT COUNT(*) AS n FROM Prova WHERE " + d().dayRange("Data", noon.date())).integer("n"), 1);
    // The same type code means different things to the two builders: for adDate SqlValueAnsi
    // writes what SqlValue writes for the day-only code, and SqlValue writes what SqlValueAnsi
    // writes for adDBDate.
    EXPECT_EQ(SqlValue(noon, DateOnlyLiteralCode, c()), SqlValueAnsi(noon, adDate, c()));
    EXPECT_EQ(SqlValueAnsi(noon, adDBDate, c()), SqlValue(noon, adDate, c()));
}

TEST_P(DataAccessTest, ValuesThatDoNotFitTheirTypeAreRefused) {
    struct Case { Value value; int type; };
    // A literal goes into the statement as text, so the builders must refuse whatever isn't a
    // value of the type instead of copying it. The rows mix text that is no number, a fraction for
    // a small integer, a date in a number and a type code that is unknown.
    const Case bad[] = {{Value("12; DROP TABLE Prova"), adInteger}, {Value("abc"), adCurrency},
                        {Value("1.5"), adUnsignedTinyInt}, {Value("x"), adNumeric},
                        {Value("31/02/2024"), adDate}, {Value("oggi"), adDBTimeStamp},
                        {Value(5), 999}, {Value(noon), adDouble},
                        // Codes the literal builders once passed through unchanged.
                        {Value("7 OR 1 = 1"), adUnsignedSmallInt}, {Value("abc"), adUnsignedSmallInt}};
    for (const Case& k : bad) {
        EXPECT_EQ(errorOf([&] { SqlValue(k.value, k.type, c()); }), ErrWrongValueType) << k.value.toText().toStdString();
        // Both builders have to refuse alike, since they differ only in how they read some codes.
        EXPECT_EQ(errorOf([&] { SqlValueAnsi(k.value, k.type, c()); }), ErrWrongValueType) << k.value.toText().toStdString();
    }
    EXPECT_EQ(SqlValue(Value("42"), adUnsignedSmallInt, c()), "42");
    EXPECT_EQ(SqlValue(Value(""), adDouble, c()), "NULL");
    EXPECT_EQ(SqlValue(Value(""), adVarWChar, c()), "''");
    // A yes/no without a value is written as false, not as NULL.
    EXPECT_EQ(SqlValue(Value::null(), adBoolean, c()), d().boolLiteral(false));
    EXPECT_EQ(SqlValue(Value(-1), adBoolean, c()), d().boolLiteral(true)) << "a legacy -1 is true";
    // The quote is doubled, which is how SQL writes it inside a text.
    EXPECT_EQ(SqlValue("O'Brien", adVarWChar, c()), "'O''Brien'");
}

TEST_P(DataAccessTest, AmountsSumExactlyAndCompareWithZero) {
    // The five amounts cancel out exactly: 0.1 + 0.2 - 0.3 is 0, and so are the two large ones
    // together. Summed in binary floating point, a remainder could stay and HAVING would then miss
    // the group.
    for (const char* a : {"0.1", "0.2", "-0.3", "1234567.8901", "-1234567.8901"})
        insert("S", "", *Money::parse(a));
    insert("T", "", *Money::parse("0.0001"));
    Recordset rs = c().query("SELECT Codice, SUM(Importo) AS tot FROM Prova GROUP BY Codice HAVING SUM(Importo) = 0 "
                             "ORDER BY Codice");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("Codice"), "S");
    EXPECT_TRUE(rs.money("tot").isZero());
    EXPECT_EQ(MoneyOf(c().query("SELECT SUM(Importo) AS t FROM Prova").value("t")), *Money::parse("0.0001"));
    // Four amounts are above zero: 0.1, 0.2, 1234567.8901 and the single 0.0001 of T.
    EXPECT_EQ(c().query("SELECT COUNT(*) AS n FROM Prova WHERE Importo > ?", {Money()}).integer("n"), 4);
}

TEST_P(DataAccessTest, TextComparesOrdersAndMatchesAlikeOnBothEngines) {
    // Spellings that differ in case alone, an accented first letter, and descriptions holding the
    // characters that LIKE treats specially.
    const char* rows[][2] = {{"rossi", "50% sconto"}, {"Rossi", "50 e lode"}, {"ROSSI", "a_b"}, {"bianchi", "axb"},
                             {"Zeta", "back\\slash"}, {"àlbero", "C:\\x"}};
    for (auto& r : rows) insert(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]));
    EXPECT_EQ(codes("SELECT Codice FROM Prova WHERE Codice = ? ORDER BY ID", {"rOSSI"}),
              QStringList({"rossi", "Rossi", "ROSSI"}));
    // Case doesn't count in the order, so the three spellings of rossi tie and ID decides between
    // them; the accented letter comes after z.
    EXPECT_EQ(codes("SELECT Codice FROM Prova ORDER BY Codice, ID"),
              QStringList({"bianchi", "rossi", "Rossi", "ROSSI", "Zeta", QString::fromUtf8("àlbero")}));
    auto like = [&](const QString& text, LikeMatch m) {
        return codes("SELECT Codice FROM Prova WHERE " + d().like("Descr", text, m) + " ORDER BY ID");
    };
    // The percent sign is meant literally: as a wildcard it would also have found the row "50 e
    // lode".
    EXPECT_EQ(like("50%", LikeMatch::StartsWith), QStringList({"rossi"}));
    // The underscore too is a plain character here, or "axb" would match as well; case is still
    // ignored.
    EXPECT_EQ(like("A_B", LikeMatch::Exact), QStringList({"ROSSI"}));
    EXPECT_EQ(like("\\", LikeMatch::Contains), QStringList({"Zeta", QString::fromUtf8("àlbero")}));
    EXPECT_EQ(like("LODE", LikeMatch::EndsWith), QStringList({"Rossi"}));
}

TEST_P(DataAccessTest, OneColumnAnswersToEverySpelling) {
    c().execute("INSERT INTO Prova (Codice, esczDatIni) VALUES (?, ?)", {"X", midnight});
    // Three spellings of one column in a single statement, one of them renamed. The column found
    // is the same, so the value still reads as a date.
    Recordset rs = c().query("SELECT esczdatini, ESCZDATINI AS b FROM Prova WHERE EsczDatIni = ?", {midnight});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value("ESCZdatINI"), Value(midnight));
    EXPECT_EQ(rs.value("B"), Value(midnight));
    EXPECT_EQ(rs.field(0).typeCode, adDate);
}

TEST_P(DataAccessTest, DatePartsArithmeticAndDayRanges) {
    // The three moments sit on the edges: a is the last second of 28 February, b the first instant
    // of the 29th, c the first instant of 1 March.
    c().execute("INSERT INTO Prova (Codice, Data) VALUES ('a', ?), ('b', ?), ('c', ?)",
                {LocalDateTime(QDate(2024, 2, 28), QTime(23, 59, 59)), midnight, LocalDateTime(QDate(2024, 3, 1))});
    // Must leave out a, one second too early, and c, which lies exactly at the end of the day.
    EXPECT_EQ(codes("SELECT Codice FROM Prova WHERE " + d().dayRange("Data", QDate(2024, 2, 29)) + " ORDER BY ID"),
              QStringList({"b"}));
    // Both days are included whole, so a counts although its time is late in the first one, and c
    // is still outside.
    EXPECT_EQ(codes("SELECT Codice FROM Prova WHERE " + d().daysBetween("Data", QDate(2024, 2, 28), QDate(2024, 2, 29)) +
                    " ORDER BY ID"),
              QStringList({"a", "b"}));
    // Up to the calendar's last day, which has no day after it: every date from the first on.
    EXPECT_EQ(codes("SELECT Codice FROM Prova WHERE " + d().daysBetween("Data", QDate(2024, 2, 29), QDate(9999, 12, 31)) +
                    " ORDER BY ID"),
              QStringList({"b", "c"}));
    Recordset rs = c().query("SELECT " + d().datePart(DatePart::Year, "Data") + " AS y, " +
                             d().datePart(DatePart::Month, "Data") + " AS m, " + d().datePart(DatePart::Day, "Data") +
                             " AS g, " + d().datePart(DatePart::DayOfWeek, "Data") + " AS w, " +
                             d().addDays("Data", "2") + " AS dopo, " + d().dateOnly("Data") + " AS giorno " +
                             "FROM Prova WHERE Codice = 'a'");
    EXPECT_EQ(rs.integer("y"), 2024);
    EXPECT_EQ(rs.integer("m"), 2);
    EXPECT_EQ(rs.integer("g"), 28);
    EXPECT_EQ(rs.integer("w"), 3);  // a Wednesday
    // Two days after 28 February in a leap year is 1 March, and the time of day is carried along.
    EXPECT_EQ(rs.dateTime("dopo"), LocalDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    // The same moment with its time of day taken off.
    EXPECT_EQ(rs.dateTime("giorno"), LocalDateTime(QDate(2024, 2, 28)));
    // Whole days to a day, the time of day not counted, across a leap day and back.
    const std::pair<QDate, int> daysTo[] = {{QDate(2024, 3, 1), 2}, {QDate(2024, 2, 28), 0}, {QDate(2024, 2, 27), -1},
                                            {QDate(2025, 2, 28), 366}};
    for (const auto& [day, days] : daysTo)
        EXPECT_EQ(c().query("SELECT " + d().daysTo("Data", day) + " AS n FROM Prova WHERE Codice = 'a'").integer("n"), days)
            << day.toString(Qt::ISODate).toStdString();
}

TEST_P(DataAccessTest, DialectExpressionsGiveTheSameAnswers) {
    insert("K1", "uno", *Money::parse("5"));
    insert("K2", "", Value::null());
    // Joined as text, the amount appears as the engine stores it, in ten-thousandths: 5 becomes
    // 50000. A null adds nothing to the text, which gives K2- for the second row.
    Recordset rs = c().query("SELECT " + d().concat({"Codice", "'-'", "Importo"}) + " AS t, " +
                             d().coalesce("Importo", "0") + " AS z, " +
                             d().caseWhen("Importo IS NULL", "'vuoto'", "'pieno'") + " AS s FROM Prova ORDER BY " +
                             d().orderTerm("Importo", true, true) + ", ID");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.text("t"), "K1-50000");
    EXPECT_EQ(rs.text("s"), "pieno");
    rs.moveNext();
    EXPECT_EQ(rs.text("t"), "K2-");
    EXPECT_EQ(rs.integer("z"), 0);
    EXPECT_EQ(c().query(d().limit("SELECT Codice FROM Prova ORDER BY ID", 1)).recordCount(), 1);
    c().execute("INSERT INTO Contatori (Chiave, Numero) VALUES ('a', 1)");
    // Takes the columns to write, the key columns and those to change when the key exists; the
    // parameters follow the first list.
    const QString up = d().upsert("Contatori", {"Chiave", "Numero"}, {"Chiave"}, {"Numero"});
    // Finds the existing key a despite the capital and changes its number from 1 to 7, rather than
    // adding a row.
    c().execute(up, {"A", 7});
    c().execute(up, {"b", 2});
    // An INSERT run as a query, because the returning clause makes it answer with a row.
    Recordset r2 = c().query("INSERT INTO Contatori (Chiave, Numero) VALUES ('c', 3)" + d().returning({"Numero"}));
    EXPECT_EQ(r2.integer("Numero"), 3);
    // 7 + 2 + 3. Had the capital A become a row of its own, the 1 would still be there and the sum
    // would be 13.
    EXPECT_EQ(c().query("SELECT SUM(Numero) AS s FROM Contatori").integer("s"), 12);
}

// A quantity times a price in money, half up away from zero, beyond what
// the factors' units multiply into within 64 bits.
TEST_P(DataAccessTest, AQuantityTimesAPriceIsMoneyRoundedHalfUp) {
    struct Case {
        const char* quantity;
        const char* price;  // nullptr: NULL
        const char* amount;
    };
    const Case cases[] = {
        {"3", "12.5", "37.5"},
        {"1.5", "33.333", "49.9995"},                 // exact at four places
        {"0.333", "0.0015", "0.0005"},                // 0.0004995: the half goes up
        {"0.333", "0.0001", "0"},                     // 0.0000333
        {"-0.333", "0.0015", "-0.0005"},              // away from zero
        {"-1", "-40", "40"},
        {"12", "1234.56789", "14814.8147"},           // 14814.81468
        {"1000", "99999.99999999", "100000000"},      // 99999999.99999; units 10^11 × ~10^13
        {"7", nullptr, "0"},
    };
    // Inserted in the order of the table, so that reading by ID below meets the rows in step with
    // the cases.
    for (const Case& k : cases)
        c().execute("INSERT INTO Prova (Codice, Prezzo) VALUES ('P', ?)",
                    {k.price ? Value(*Decimal8::parse(k.price)) : Value::null()});
    Recordset rs = c().query("SELECT ID, Prezzo FROM Prova ORDER BY ID");
    for (const Case& k : cases) {
        // The product is worked out by the engine inside the statement: the quantity goes in as a
        // literal and the price comes from the column. A null price counts as zero.
        const QString product = d().moneyProduct(d().decimalLiteral(*Decimal8::parse(k.quantity)), "Prezzo");
        const long long id = rs.integer("ID");
        EXPECT_EQ(MoneyOf(c().query("SELECT " + product + " AS m FROM Prova WHERE ID = ?", {Value(id)}).value("m")),
                  *Money::parse(k.amount))
            << k.quantity << " x " << (k.price ? k.price : "NULL");
        rs.moveNext();
    }
}

TEST_P(DataAccessTest, ForwardReadingStopsWhenAsked) {
    for (int i = 0; i < 50; ++i) insert(QString::number(i), "r", Money::fromInt(i));
    int seen = 0;
    Money total;
    c().forEachRow("SELECT Codice, Importo FROM Prova ORDER BY ID", {}, [&](const RowView& r) {
        total += MoneyOf(r.value("importo"));
        // False stops the reading, and it is returned after the row was handled: the tenth row is
        // still added. The amounts are then 0 to 9, which make 45.
        return ++seen < 10;
    });
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(total, Money::fromInt(45));
    // A reading left early must not leave its statement open on the connection, or the next query
    // would be hindered.
    EXPECT_EQ(c().query("SELECT COUNT(*) AS n FROM Prova").integer("n"), 50) << "the connection is usable again";
}

TEST_P(DataAccessTest, RecordsetNavigatesAndFindsInMemory) {
    for (const char* k : {"a", "b", "c"}) insert(k, QString(k).toUpper());
    Recordset rs = c().query("SELECT ID, Codice, Descr FROM Prova ORDER BY ID");
    EXPECT_FALSE(rs.bof());
    // One step back from the first row leads before the start, where there is no row to read and a
    // value raises an error.
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(errorOf([&] { rs.value("Codice"); }), ErrNoCurrentRecord);
    rs.moveLast();
    EXPECT_EQ(rs.text("codice"), "c");
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    // The recordset stands past the end, so find has to search from the beginning and not from the
    // current row. It compares without regard to case: b finds B.
    EXPECT_TRUE(rs.find("Descr", "b"));
    EXPECT_EQ(rs.text("Codice"), "b");
    // With several columns the values must match in the same row, paired by position.
    EXPECT_TRUE(rs.find(QStringList{"Codice", "Descr"}, {"C", "c"}));
    EXPECT_FALSE(rs.find("Codice", "zz"));
    // A search without a result leaves no current row, which is how a caller sees it besides the
    // return value.
    EXPECT_TRUE(rs.eof());
    // The position is still past the end, yet the missing column is what gets reported: the name
    // is looked up before the row.
    EXPECT_EQ(errorOf([&] { rs.value("Missing"); }), ErrColumnMissing);
}

TEST_P(DataAccessTest, TransactionsRollBackUnlessCommittedAndSavepointsNest) {
    {
        // Never committed: its destructor rolls the insert back at the closing brace.
        Transaction t = c().transaction();
        insert("lost", "");
    }
    EXPECT_FALSE(c().inTransaction());
    {
        Transaction outer = c().transaction();
        insert("kept", "");
        {
            Transaction inner = c().transaction();
            // The second level is a savepoint within the outer transaction, so undoing it leaves
            // what the outer one wrote before.
            EXPECT_EQ(inner.level(), 2);
            insert("inner-lost", "");
        }
        {
            Transaction inner = c().transaction();
            insert("inner-kept", "");
            // Committing a savepoint only hands its writes to the outer transaction; they last
            // because that one commits too.
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(codes("SELECT Codice FROM Prova ORDER BY ID"), QStringList({"kept", "inner-kept"}));
}

TEST_P(DataAccessTest, EngineFailuresCarryTheSystemNumbers) {
    EXPECT_EQ(errorOf([&] { c().query("SELECT * FROM Missing"); }), ErrTableMissing);
    EXPECT_EQ(errorOf([&] { c().query("SELECT Nope FROM Prova"); }), ErrColumnMissing);
    c().execute("INSERT INTO Contatori (Chiave, Numero) VALUES ('k', 1)");
    try {
        // The key K differs from the stored k only in case and has to clash with it, on both
        // engines.
        c().execute("INSERT INTO Contatori (Chiave, Numero) VALUES ('K', 2)");
        FAIL() << "a duplicate key differing only in case was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), ErrDuplicateKey);
        EXPECT_FALSE(e.nativeCode().isEmpty());
        // The error carries the statement with the quoted text replaced, so user data doesn't end
        // up in a message or log; the number stays.
        EXPECT_EQ(e.sql(), "INSERT INTO Contatori (Chiave, Numero) VALUES ('?', 2)") << "values are masked";
    }
    EXPECT_EQ(errorOf([&] { c().execute("INSERT INTO Contatori (Chiave) VALUES ('z')"); }), ErrNullNotAllowed);
    // Compared only with zero, so any error number will do: what counts is that the fraction is
    // not silently cut or rounded.
    EXPECT_EQ(errorOf([&] { c().execute("INSERT INTO Prova (Importo) VALUES (?)", {Value(1.5)}); }) != 0, true)
        << "a fractional number is refused by an integer column";
}

TEST_P(DataAccessTest, AServerSessionNeverCompilesItsStatements) {
    if (GetParam() != Engine::PostgreSQL) GTEST_SKIP() << "a setting of the server's sessions";
    EXPECT_EQ(c().query("SHOW jit").text("jit"), QStringLiteral("off"));
}

TEST_P(DataAccessTest, AStatementCallRunsOneStatementAndRefusesTrailingOnes) {
    insert("A", "uno");
    struct Case { const char* sql; std::vector<Value> params; };
    // Two statements in one text, with and without parameters, and with a first statement that
    // would be harmless, or a real change, on its own.
    const Case cases[] = {
        {"SELECT 1; DROP TABLE Prova", {}},
        {"DELETE FROM Prova WHERE Codice = 'Z'; DELETE FROM Prova", {}},
        {"UPDATE Prova SET Descr = 'due'; INSERT INTO Prova (Codice, Descr) VALUES ('B', 'x')", {}},
        {"DELETE FROM Prova WHERE Codice = ?; DELETE FROM Prova", {Value("Z")}},
    };
    for (const Case& k : cases) {
        try {
            c().execute(k.sql, k.params);
            ADD_FAILURE() << "ran " << k.sql;
        } catch (const DbError&) {
        }
    }
    EXPECT_EQ(codes("SELECT Codice FROM Prova ORDER BY Codice"), QStringList{"A"});
    // The UPDATE that stood before the semicolon in the third case must not have run either: the
    // whole text is refused, not just its tail.
    EXPECT_EQ(c().query("SELECT Descr FROM Prova").text("Descr"), "uno");
    EXPECT_EQ(c().execute("UPDATE Prova SET Descr = 'tre';"), 1);  // one statement with its final ";"
}

TEST_P(DataAccessTest, EditableRecordsetAddsAndEditsChangedColumnsOnly) {
    Recordset rs = c().openForEdit("Prova");
    rs.addNew();
    EXPECT_EQ(rs.editMode(), EditMode::Adding);
    rs.setValue("Codice", "N1");
    // Text as a user types it, converted by the column's type: a decimal comma here and a
    // day-first date below.
    rs.setValue("Importo", "12,50");
    rs.setValue("Data", "31/12/2023");
    rs.update();
    // After the update the recordset stands on the new row and has read the key that the database
    // assigned.
    const int64_t id = rs.integer("ID");
    EXPECT_GT(id, 0) << "the new key comes back";
    EXPECT_EQ(rs.money("Importo"), *Money::parse("12.5"));
    EXPECT_EQ(rs.dateTime("Data"), LocalDateTime(QDate(2023, 12, 31)));

    auto other = db_->openAnother();
    // A change by another connection after rs read its row; rs still holds the old Descr at this
    // point.
    other->execute("UPDATE Prova SET Descr = 'altrove' WHERE ID = ?", {id});
    rs.setValue("Codice", "N2");  // enters editing, re-reading the row
    EXPECT_EQ(rs.editMode(), EditMode::Editing);
    EXPECT_EQ(rs.text("Descr"), "altrove");
    // Writes Codice alone. Writing back every column from an earlier reading would be the way to
    // lose another user's Descr.
    rs.update();
    Recordset check = c().query("SELECT Codice, Descr FROM Prova WHERE ID = ?", {id});
    EXPECT_EQ(check.text("Codice"), "N2");
    EXPECT_EQ(check.text("Descr"), "altrove");

    rs.edit();
    rs.setValue("Codice", "N3");
    // Takes back the typed value and also ends the transaction that the edit had opened to hold
    // the row.
    rs.cancelUpdate();
    EXPECT_EQ(rs.text("Codice"), "N2");
    EXPECT_FALSE(c().inTransaction());
    // Eleven characters for a column of ten. The value is refused when it is set, not when the row
    // is written.
    EXPECT_EQ(errorOf([&] { rs.setValue("Codice", "12345678901"); }), ErrFieldTooSmall);
    EXPECT_EQ(errorOf([&] { rs.setValue("Importo", "dieci"); }), ErrWrongValueType);
    // The refused values above may leave an edit pending, with its transaction; closing has to end
    // both without writing.
    rs.close();
    EXPECT_FALSE(c().inTransaction()) << "closing discards the pending edit";
    EXPECT_EQ(c().query("SELECT Codice FROM Prova WHERE ID = ?", {id}).text("Codice"), "N2");
}

TEST_P(DataAccessTest, AnEditHoldsTheRowAgainstOtherWorkstations) {
    insert("L", "");
    ConnectionSettings s = db_->settings();
    // A tenth of a second, so the blocked connection gives up quickly with a lock error instead of
    // slowing the test.
    s.busyTimeoutMs = 100;
    s.lockTimeoutMs = 100;
    auto other = OpenConnection(s);
    Recordset rs = c().openForEdit("Prova", "Codice = ?", {"L"});
    // The lock is taken here, before anything is changed, so the values on show can't become stale
    // while the user types.
    rs.edit();
    EXPECT_EQ(errorOf([&] { other->execute("UPDATE Prova SET Descr = 'x' WHERE Codice = 'L'"); }), ErrTableLocked);
    rs.setValue("Descr", "mio");
    // Writes and ends the transaction, after which the other connection's update goes through and
    // reports one row.
    rs.update();
    EXPECT_EQ(other->execute("UPDATE Prova SET Descr = 'dopo' WHERE Codice = 'L'"), 1);
}

TEST_P(DataAccessTest, LiveSchemaIsListed) {
    c().execute("CREATE VIEW vProva AS SELECT ID, Codice FROM Prova");
    // Compared without case because PostgreSQL turns unquoted names into lower case, while SQLite
    // keeps them as written.
    EXPECT_TRUE(c().tableNames().contains("prova", Qt::CaseInsensitive));
    EXPECT_TRUE(c().viewNames().contains("vprova", Qt::CaseInsensitive));
    const auto cols = c().columns("Prova");
    // Eleven columns are what ProvaCatalogue's table has; the tests that add a column count from
    // this number.
    ASSERT_EQ(cols.size(), 11u);
    EXPECT_TRUE(cols[0].primaryKey);
    EXPECT_TRUE(cols[0].autoIncrement);
    EXPECT_FALSE(cols[6].nullable);
    // Without the catalogue the name can only come from the engine, so PostgreSQL answers with its
    // folded lower case.
    c().setCatalogue(nullptr);
    EXPECT_EQ(c().primaryKey("Contatori"), QStringList({c().engine() == Engine::SQLite ? "Chiave" : "chiave"}));
}

TEST_P(DataAccessTest, InserterConvertsAndChecksEveryRowLikeAnEditableRecordset) {
    TableInserter inserter(c(), "Prova", {"Codice", "Importo", "Data", "Attivo"});
    // The values follow the column list given to the constructor. Text is converted by column
    // type, as in the editable recordset, and the null yes/no becomes false.
    inserter.insert({"A", "12,50", "31/12/2023", Value::null()});
    inserter.insert({"B", Money::fromInt(3), Value(midnight), true});
    Recordset rs = c().query("SELECT Codice, Importo, Data, Attivo FROM Prova ORDER BY Codice");
    EXPECT_EQ(rs.money("Importo"), *Money::parse("12.5"));
    EXPECT_EQ(rs.dateTime("Data"), LocalDateTime(QDate(2023, 12, 31)));
    EXPECT_FALSE(rs.boolean("Attivo")) << "a Null yes/no is stored false";
    rs.moveNext();
    EXPECT_EQ(rs.money("Importo"), Money::fromInt(3));
    EXPECT_TRUE(rs.boolean("Attivo"));

    // Three refusals of different kinds: a text one character too long, a word for an amount, and
    // a row with fewer values than columns. Each is caught before anything reaches the table, as
    // the count below shows.
    EXPECT_EQ(errorOf([&] { inserter.insert({"12345678901", Value::null(), Value::null(), false}); }),
              ErrFieldTooSmall);
    EXPECT_EQ(errorOf([&] { inserter.insert({"C", "dieci", Value::null(), false}); }), ErrWrongValueType);
    EXPECT_EQ(errorOf([&] { inserter.insert({"C"}); }), ErrEngine);
    EXPECT_EQ(c().query("SELECT COUNT(*) AS n FROM Prova").integer("n"), 2) << "a refused row writes nothing";
}

TEST_P(DataAccessTest, AStatementReadAgainFollowsSchemaAndCatalogueChanges) {
    insert("A", "uno", Money::fromInt(5));
    const QString sql = "SELECT * FROM Prova WHERE Codice = ?";
    EXPECT_EQ(c().query(sql, {"A"}).money("Importo"), Money::fromInt(5));
    // Nothing changes in the database here, only in how columns are typed: a statement remembered
    // from the run before must not keep its old types.
    c().setCatalogue(nullptr);
    EXPECT_EQ(c().query(sql, {"A"}).value("Importo").kind(), Value::Kind::Int)
        << "without the catalogue an amount reads as the engine's integer";
    c().setCatalogue(&velmarp::test::ProvaCatalogue());
    EXPECT_EQ(c().query(sql, {"A"}).value("Importo").kind(), Value::Kind::Money);
    // The statement is a SELECT *, so its text stays the same while its columns change; whatever
    // was remembered for it has to be renewed.
    c().execute("ALTER TABLE Prova ADD COLUMN Nota " + QString(c().engine() == Engine::SQLite ? "TEXT" : "text"));
    const Recordset after = c().query(sql, {"A"});
    EXPECT_TRUE(after.hasField("Nota"));
    EXPECT_EQ(after.money("Importo"), Money::fromInt(5));
    // This recordset is read before the second new column exists, and takes it in when requery
    // runs the statement again.
    Recordset open = c().query(sql, {"A"});
    c().execute("ALTER TABLE Prova ADD COLUMN Altra " + QString(c().engine() == Engine::SQLite ? "TEXT" : "text"));
    open.requery();
    EXPECT_TRUE(open.hasField("Altra")) << "a recordset read again takes the new columns";
    EXPECT_EQ(open.money("Importo"), Money::fromInt(5));
}

TEST_P(DataAccessTest, DeferredWritesArriveInOrderAndFailWhereTheTransactionWaits) {
    // Seen by the next statement that reads, sent before the commit, dropped
    // by a rollback; a refused one fails at the next statement and the whole
    // transaction goes back.
    {
        Transaction t = c().transaction();
        // A deferred write may wait to be sent along with a later statement, saving a trip to the
        // server. The order of calls is kept, so the UPDATE after it finds the row.
        c().executeDeferred("INSERT INTO Prova (Codice) VALUES (?)", {"D1"});
        c().executeDeferred("UPDATE Prova SET Descr = ? WHERE Codice = ?", {"uno", "D1"});
        // A reading forces out the writes still waiting, so the transaction sees its own changes.
        EXPECT_EQ(codes("SELECT Codice FROM Prova WHERE Descr = 'uno'"), QStringList{"D1"});
        c().executeDeferred("INSERT INTO Prova (Codice) VALUES (?)", {"D2"});
        {
            Transaction inner = c().transaction();
            c().executeDeferred("INSERT INTO Prova (Codice) VALUES (?)", {"D3"});
        }  // rolled back: D3 never arrives, D2 does
        // Comes after the undone savepoint, to show that the rollback took D3 alone and the queue
        // goes on working.
        c().executeDeferred("INSERT INTO Prova (Codice) VALUES (?)", {"D4"});
        t.commit();
    }
    EXPECT_EQ(codes("SELECT Codice FROM Prova ORDER BY Codice"), (QStringList{"D1", "D2", "D4"}));
    {
        Transaction t = c().transaction();
        c().executeDeferred("INSERT INTO Prova (Codice) VALUES (?)", {"D5"});
        EXPECT_EQ(errorOf([&] {
                      // Reuses the smallest ID there is, so the key clashes. Where writes are held
                      // back the error surfaces at a later statement, hence the whole sequence
                      // inside errorOf.
                      c().executeDeferred("INSERT INTO Prova (ID, Codice) VALUES ((SELECT MIN(ID) FROM Prova), ?)", {"D6"});
                      c().executeDeferred("INSERT INTO Prova (Codice) VALUES (?)", {"D7"});
                      c().query("SELECT COUNT(*) AS n FROM Prova");
                  }),
                  ErrDuplicateKey);
    }
    // D5 was valid and is gone too: the failure costs the whole transaction, and the earlier rows
    // remain as they were.
    EXPECT_EQ(codes("SELECT Codice FROM Prova ORDER BY Codice"), (QStringList{"D1", "D2", "D4"}));
    // Outside a transaction a deferred write runs at once.
    c().executeDeferred("INSERT INTO Prova (Codice) VALUES (?)", {"D8"});
    EXPECT_EQ(codes("SELECT Codice FROM Prova WHERE Codice = 'D8'"), QStringList{"D8"});
}

TEST_P(DataAccessTest, SavepointsTravelWithTheNextStatementAndOneGoneBackToBeforeItLeftDropsOnlyItsOwn) {
    Transaction t = c().transaction();
    // A write, one kept in a savepoint, one in a savepoint gone back to, then a reading.
    const auto pass = [&](const QString& tag) {
        const QString insert = QStringLiteral("INSERT INTO Prova (Codice) VALUES (?)");
        c().executeDeferred(insert, {tag + "1"});
        {
            Transaction kept = c().transaction();
            c().executeDeferred(insert, {tag + "2"});
            kept.commit();
        }
        {
            Transaction dropped = c().transaction();
            // Ends uncommitted while its write is still waiting, so the write can be dropped
            // without the server having heard of it.
            c().executeDeferred(insert, {tag + "3"});
        }
        return codes("SELECT Codice FROM Prova WHERE Codice LIKE ? ORDER BY Codice", {tag + "%"});
    };
    EXPECT_EQ(pass("A"), (QStringList{"A1", "A2"}));
    EXPECT_EQ(pass("B"), (QStringList{"B1", "B2"}));
    // Two passes came first so that the connection knows these statements; the third then needs no
    // extra trip to prepare them.
    const long long before = c().roundTrips();
    EXPECT_EQ(pass("C"), (QStringList{"C1", "C2"}));
    if (GetParam() == Engine::PostgreSQL)
        EXPECT_EQ(c().roundTrips() - before, 1) << "once its statements are known, all of it goes with the reading";
    {
        // Gone back to on the server: the write had been sent.
        Transaction sent = c().transaction();
        // Sent at once, unlike the deferred ones, so the savepoint exists on the server and has to
        // be rolled back there.
        insert("S4", "");
        EXPECT_EQ(codes("SELECT Codice FROM Prova WHERE Codice = 'S4'"), QStringList{"S4"});
    }
    t.commit();
    // Neither the third write of any pass nor S4 is left, though the outer transaction committed.
    EXPECT_EQ(codes("SELECT Codice FROM Prova ORDER BY Codice"), (QStringList{"A1", "A2", "B1", "B2", "C1", "C2"}));
}

TEST_P(DataAccessTest, AWriteFailingAfterItsSavepointWasReleasedLeavesOnlyTheWholeTransactionToGoBack) {
    // The savepoint's release went with the refused write, so the server
    // still holds the earlier savepoint of the same level: going back to it
    // would silently drop "kept" and let the transaction go on.
    if (GetParam() != Engine::PostgreSQL) GTEST_SKIP() << "SQLite runs a deferred write at once";
    insert("A", "");
    {
        Transaction t = c().transaction();
        {
            Transaction first = c().transaction();
            insert("kept", "");
            // Takes the ID of row A and will be refused, but is only sent later, together with the
            // release of the savepoint around it.
            c().executeDeferred("INSERT INTO Prova (ID, Codice) VALUES ((SELECT MIN(ID) FROM Prova), ?)", {"B"});
            first.commit();
        }
        {
            Transaction second = c().transaction();
            // This ordinary insert sends what was waiting, and so it is the one to meet the
            // duplicate key of B.
            EXPECT_EQ(errorOf([&] { insert("C", ""); }), ErrDuplicateKey);
        }
        // PostgreSQL refuses further statements in a transaction that has failed, and this must
        // stay visible after second has ended.
        EXPECT_NE(errorOf([&] { c().query("SELECT COUNT(*) AS n FROM Prova"); }), 0);
        // PostgreSQL answers a COMMIT of a failed transaction with a rollback and no error, so
        // commit has to notice this itself.
        EXPECT_NE(errorOf([&] { t.commit(); }), 0) << "a commit the server turns into a rollback is no success";
    }
    EXPECT_EQ(codes("SELECT Codice FROM Prova ORDER BY Codice"), QStringList{"A"});
}

TEST_P(DataAccessTest, KeptRowsAreWrittenManyToAStatementInTheirOrder) {
    // More rows than one statement takes, each checked as it is kept.
    TableInserter rows(c(), "Prova", {"Codice", "Importo"});
    Transaction t = c().transaction();
    // The code carries the row's number padded to four digits and the amount is as many units, so
    // any row can be checked on its own.
    for (int i = 0; i < 1500; ++i)
        rows.add({QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')), Money::fromUnits(i)});
    // Longer than ten characters, so add refuses it at once. It isn't kept: the count after the
    // flush is still 1500.
    EXPECT_EQ(errorOf([&] { rows.add({QStringLiteral("troppo lungo per dieci"), Money()}); }), ErrFieldTooSmall);
    // Sends the rows still being held; it comes before the commit so that they belong to this
    // transaction.
    rows.flush();
    t.commit();
    Recordset rs = c().query("SELECT Codice, Importo FROM Prova ORDER BY ID");
    ASSERT_EQ(rs.recordCount(), 1500);
    // Positions count from zero, so this is the row numbered 1234, well past the first batch; a
    // batch written out of turn would show here.
    rs.moveTo(1234);
    EXPECT_EQ(rs.text("Codice"), "K1234");
    EXPECT_EQ(rs.money("Importo"), Money::fromUnits(1234));
}

TEST_P(DataAccessTest, StatementsRunAgainAfterTheirTableChanges) {
    // A statement met again is kept ready on a server; a changed table must
    // not leave it answering with the old columns.
    insert("A", "prima");
    // Repeated so that the statement is met again and kept, since the stale answer could only come
    // from a kept one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c().query("SELECT * FROM Prova WHERE Codice = ?", {"A"}).fieldCount(), 11);
    // Reading row by row is another way into the connection, so it gets the same check as query.
    const auto readingColumns = [&] {
        int columns = 0;
        c().forEachRow("SELECT * FROM Prova WHERE Codice = ?", {"A"}, [&](const RowView& r) {
            columns = r.fieldCount();
            return true;
        });
        return columns;
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readingColumns(), 11);
    // The text of the two readings stays as it was, so only the connection can notice that they
    // now have twelve columns.
    c().execute("ALTER TABLE Prova ADD COLUMN Nota " + QString(GetParam() == Engine::SQLite ? "TEXT" : "citext"));
    EXPECT_EQ(c().query("SELECT * FROM Prova WHERE Codice = ?", {"A"}).fieldCount(), 12);
    EXPECT_EQ(readingColumns(), 12);
}

TEST_P(DataAccessTest, ATableCreatedOrDroppedIsSeenAtOnce) {
    // By this connection and by another one, a creation rolled back included:
    // after it, another connection's creation brings the file's schema back
    // to the version the rolled-back one had reached.
    auto other = db_->openAnother();
    // Asked first, so that a list of tables remembered by the connection would already be filled
    // when the next lines change it.
    EXPECT_TRUE(c().hasTable("PROVA"));
    EXPECT_FALSE(c().hasTable("Nuova"));
    c().execute("CREATE TABLE Nuova (x INTEGER)");
    EXPECT_TRUE(c().hasTable("nuova"));
    EXPECT_TRUE(other->hasTable("Nuova"));
    {
        // Ends without a commit: the table is there inside the block and must be unknown
        // afterwards.
        Transaction t = c().transaction();
        c().execute("CREATE TABLE Provvisoria (x INTEGER)");
        EXPECT_TRUE(c().hasTable("Provvisoria"));
    }
    other->execute("CREATE TABLE Altrui (x INTEGER)");
    // By now the list was read with Provvisoria in it; an unchanged version number alone would
    // make it look current.
    EXPECT_FALSE(c().hasTable("Provvisoria"));
    EXPECT_TRUE(c().hasTable("Altrui"));
    c().execute("DROP TABLE Nuova");
    other->execute("DROP TABLE Altrui");
    EXPECT_FALSE(c().hasTable("Nuova"));
    EXPECT_FALSE(c().hasTable("Altrui"));

    // A work table: the session's own on SQLite, shared on a server.
    c().execute("CREATE TABLE " + WorkTableCreateName(d(), "zTEMP_Prova") + " (IDPC " +
                (GetParam() == Engine::SQLite ? "TEXT" : "text") + ")");
    EXPECT_TRUE(c().hasTable("ztemp_prova"));
    // The other connection sees the work table only where it is a shared one.
    EXPECT_EQ(other->hasTable("zTEMP_Prova"), GetParam() == Engine::PostgreSQL);
    c().execute("DROP TABLE " + WorkTableCreateName(d(), "zTEMP_Prova"));
    EXPECT_FALSE(c().hasTable("zTEMP_Prova"));
}

TEST_P(DataAccessTest, WideResultsFindTheirColumnsByNameAfterTheTableIsMadeAgain) {
    // More columns than are looked for one by one; the same statement text
    // over a table made again with its columns in another order.
    auto make = [&](QStringList columns) {
        c().execute("DROP TABLE IF EXISTS Larga");
        QStringList declared;
        for (const QString& name : columns) declared << name + " INTEGER";
        c().execute("CREATE TABLE Larga (" + declared.join(", ") + ")");
        QStringList values;
        // Each column holds the number in its own name, c7 the 7, so the value read tells which
        // column was really found.
        for (const QString& name : columns) values << QString::number(name.mid(1).toInt());
        c().execute("INSERT INTO Larga (" + columns.join(", ") + ") VALUES (" + values.join(", ") + ")");
    };
    QStringList columns;
    for (int i = 1; i <= 16; ++i) columns << QStringLiteral("c%1").arg(i);
    make(columns);
    EXPECT_EQ(c().query("SELECT * FROM Larga").integer("C3"), 3);
    // Same names and same statement text, but c16 is now first: positions remembered from the
    // first table would give 14 for c3.
    std::reverse(columns.begin(), columns.end());
    make(columns);
    const Recordset again = c().query("SELECT * FROM Larga");
    // The capital C3 shows that case is ignored here too, and c16 and c1 are the two ends of the
    // row.
    for (const char* name : {"c3", "C3", "c16", "c1"})
        EXPECT_EQ(again.integer(name), QString::fromLatin1(name).mid(1).toInt()) << name;
}

// Statements run from inside a row-by-row reading (a look-up, a write, a
// deferred write, a reading of its own left early) leave the outer reading
// whole, in and out of a transaction; in one, the reading may follow deferred
// writes, sent with it.
TEST_P(DataAccessTest, AReadingGoesOnWhenOtherStatementsRunInsideIt) {
    for (int i = 0; i < 5; ++i) insert(QStringLiteral("R%1").arg(i), QStringLiteral("d"));
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        // Optional, because the body runs once without a transaction and once within one, and the
        // object has to outlive the reading.
        std::optional<Transaction> t;
        if (inTransaction) {
            t.emplace(c().transaction());
            // Waits to be sent when the reading begins, so that row R0 must already come with the
            // amount 7.
            c().executeDeferred("UPDATE Prova SET Importo = ? WHERE Codice = 'R0'", {Money::fromInt(7)});
        }
        QStringList read;
        c().forEachRow("SELECT Codice, Importo FROM Prova ORDER BY Codice", {}, [&](const RowView& r) {
            const QString code = r.value(0).toText();
            if (inTransaction && code == "R0") EXPECT_EQ(MoneyOf(r.value(1)), Money::fromInt(7));
            EXPECT_EQ(c().query("SELECT Descr FROM Prova WHERE Codice = ?", {code}).text("Descr"), "d");
            c().execute("UPDATE Prova SET Descr = ? WHERE Codice = ?", {QStringLiteral("d"), code});
            // Marks the current row with e while the others have d; the inner reading uses this to
            // see whether the write has arrived.
            c().executeDeferred("UPDATE Prova SET Descr = ? WHERE Codice = ?", {QStringLiteral("e"), code});
            int inner = 0;
            QString first;
            c().forEachRow("SELECT Codice FROM Prova ORDER BY Descr DESC, Codice", {}, [&](const RowView& v) {
                if (first.isEmpty()) first = v.value(0).toText();
                // Leaves the inner reading after two of five rows, so an unfinished statement is
                // given up while the outer one is still going.
                return ++inner < 2;
            });
            EXPECT_EQ(inner, 2);
            // Sorted by Descr downwards, e comes before d, so the current row is first only if the
            // deferred update went out before the reading.
            EXPECT_EQ(first, code) << "the deferred write arrived first";
            // Puts d back, since the look-up for this code and the sorting at the next row both
            // count on a single e.
            c().execute("UPDATE Prova SET Descr = ? WHERE Codice = ?", {QStringLiteral("d"), code});
            read << code;
            return true;
        });
        EXPECT_EQ(read, (QStringList{"R0", "R1", "R2", "R3", "R4"}));
        if (t) t->commit();
    }
}

VELMARP_ON_BOTH_ENGINES(DataAccessTest);

TEST(SqliteStatements, AReadingGoesOnWhileManyOtherStatementsComeAndGo) {
    // SQLite keeps statements ready and runs others inside a reading (a
    // server's connection takes one statement at a time). Those run here
    // outnumber the ones kept, so kept ones are dropped and new ones added
    // while the reading's own stays in use.
    TestDatabase db(Engine::SQLite);
    Connection& c = db.connection();
    velmarp::test::CreateProvaTables(c);
    for (int i = 0; i < 5; ++i)
        c.execute("INSERT INTO Prova (Codice) VALUES (?)", {QStringLiteral("R%1").arg(i)});
    const QString sql = "SELECT Codice FROM Prova ORDER BY Codice";
    QStringList read;
    c.forEachRow(sql, {}, [&](const RowView& r) {
        // The number in the text differs for each query, 60 for each of five rows, so 300
        // different statements pass through while the outer one is open.
        for (int n = 0; n < 60; ++n)
            c.query(QStringLiteral("SELECT %1 AS n, Codice FROM Prova WHERE Codice = ?").arg(read.size() * 60 + n),
                    {r.value(0)});
        read << r.value(0).toText();
        return true;
    });
    EXPECT_EQ(read, (QStringList{"R0", "R1", "R2", "R3", "R4"}));
    QStringList again;
    // The first reading's statement was in use while others were dropped around it; running the
    // same text again shows that it was returned properly.
    c.forEachRow(sql, {}, [&](const RowView& r) {
        again << r.value(0).toText();
        return true;
    });
    EXPECT_EQ(again, read) << "the reading's statement is ready again";
}

TEST(DialectIdentifiers, QuotedOnlyWhenReservedOrNotPlain) {
    // PostgreSQL folds unquoted names to lower case, so a quoted one must be written in lower case
    // to mean the same column; SQLite keeps the spelling. Being reserved is a matter of the whole
    // word, hence withs stays bare, and a dotted name is quoted part by part.
    const struct {
        const char* name;
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"Codice", "Codice", "Codice"},
        {"User", "\"User\"", "\"user\""},
        {"CURRENT_timestamp", "\"CURRENT_timestamp\"", "\"current_timestamp\""},
        {"abort", "\"abort\"", "\"abort\""},
        {"with", "\"with\"", "\"with\""},
        {"withs", "withs", "withs"},
        {"Nome Campo", "\"Nome Campo\"", "\"nome campo\""},
        {"Località", "\"Località\"", "\"località\""},
        {"UnNomeDiColonnaMoltoLungoOltreVentiquattro", "UnNomeDiColonnaMoltoLungoOltreVentiquattro",
         "UnNomeDiColonnaMoltoLungoOltreVentiquattro"},
        {"t.Desc", "t.\"Desc\"", "t.\"desc\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dialect::of(Engine::SQLite).identifier(c.name), QString(c.sqlite));
        EXPECT_EQ(Dialect::of(Engine::PostgreSQL).identifier(c.name), QString(c.postgres));
    }
}

}  // namespace
