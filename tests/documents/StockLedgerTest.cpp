// The stock ledger: documents applied (+1) and taken back (−1) into the
// balances of the current fiscal year, units, valuation of goods out,
// opening balances, bills of materials, and the refusals.

#include <gtest/gtest.h>

#include <thread>

#include "db/Connection.h"
#include "documents/DocumentsDatabase.h"
#include "stock/StockBalance.h"
#include "stock/StockLedger.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::documents {
namespace {

// Dereferences the parse result directly, so the text passed must be a valid decimal.
Decimal8 D(const char* text) { return *Decimal8::parse(text); }

// One row of a stored document, in the order the test tables list it. The taxable amount is stored
// in c_TotImp; progId ties the row to its own components in MovimentiMagazzinoExt, and may be left
// out because it defaults to 0.
struct DocRow {
    const char* article;
    const char* causal;
    const char* unit;
    const char* quantity;
    const char* price;
    const char* taxable;
    int64_t progId = 0;
};

// Holds the causals, items and bill of materials the tests share. A test stores documents, applies
// them with a sign, and compares the balances that result; documents and balances sit in different
// fiscal years throughout.
class StockLedger : public ::testing::TestWithParam<db::Engine> {
protected:
    // Must stay declared before c, which is bound to this database's connection while the fixture
    // is constructed.
    test::DocumentsDatabase db{GetParam()};
    db::Connection& c = db.connection();

    void SetUp() override {
        // Documents are stored under year 1 while 2 is current, so a ledger that posted to the
        // document's own year would leave balance() empty.
        db.context().currentFiscalYear = 2;
        c.execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno) VALUES (1, 2025), (2, 2026)"));
        // Valuation 0 values goods out at the standard cost, until a test changes it.
        c.execute(QStringLiteral("INSERT INTO Ditta (DtCodice_Ditta, TipoValMag) VALUES ('DEMO', 0)"));
        causal("ACQ", "A", "EsistenzaQTA = 1, EsistenzaVAL = 1, ProgCarQTA = 1, ProgCarVAL = 1", {"AggDataUltAcq", "AggUltCostoAcq"});
        // The sale lowers the stock on hand but raises the running total of goods out: 36 pieces
        // sold give -36 in one and +36 in the other.
        causal("VEN", "V", "EsistenzaQTA = -1, EsistenzaVAL = -1, progScaQta = 1, progScaVal = 1",
               {"AggDataUltVen", "AggUltPrezzoVen"});
        // Touches the committed totals alone, so an order changes what is available without moving
        // stock.
        causal("ORD", "V", "ImpegnatoQTA = 1, ImpegnatoVAL = 1", {});
        // Sets the opening balance through its flag and adds to the goods-in quantity, but has no
        // sign for the stock on hand.
        causal("GIA", "X", "ProgCarQTA = 1", {"AggGiacIniziale"});
        causal("KIT", "V", "EsistenzaQTA = -1, EsistenzaVAL = -1", {"MovimentaDIBA"});
        // Kept in NR and sold in CF, one CF being 12 NR. The standard cost is 5, different from
        // the purchase prices used below, so the two valuations give different results.
        item("MERCE", "NR", "CF", "12", "5", false);
        item("MERCE0", "NR", "CF", "0", "5", false);
        item("SENZAUM", "", "", "0", "1", false);
        item("ONO", "ORE", "", "0", "0", true);
        item("KIT", "NR", "", "0", "50", false);
        item("P1", "NR", "", "0", "3", false);
        item("P2", "NR", "", "0", "7", false);
        item("P3", "NR", "", "0", "2", false);
        // The unit costs given here, 3.5 for P1 and 10 for P2, differ on purpose from the items'
        // standard costs of 3 and 7, which shows which of them a valuation used. P9 belongs to
        // variant -999 and has no row in Articoli.
        c.execute(QStringLiteral("INSERT INTO Distinta (Codice, CodSub, Tipo, Variante, Qta, CostoUni) VALUES "
                                 "('KIT', 'P1', 'DB', 0, ?, ?), ('KIT', 'P2', 'DB', 0, ?, ?), ('KIT', 'P9', 'DB', -999, ?, ?)"),
                  {D("2"), D("3.5"), D("0.333331"), D("10"), D("1"), D("1")});
    }

    // Inserts the causal first, since the updates that follow find it by its code. Column names
    // cannot be bound as parameters, so signs and flags are spliced into the SQL text and must be
    // literals written in this file.
    void causal(const char* code, const char* kind, const char* signs, std::initializer_list<const char*> flags) {
        c.execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, TipoMov) VALUES (?, ?)"), {Value(code), Value(kind)});
        c.execute(QStringLiteral("UPDATE TabCauMagaz SET %1 WHERE Codice = ?").arg(signs), {Value(code)});
        // The flag's value is bound as a boolean rather than written into the text, so the same
        // statement serves both engines.
        for (const char* flag : flags)
            c.execute(QStringLiteral("UPDATE TabCauMagaz SET %1 = ? WHERE Codice = ?").arg(flag), {Value(true), Value(code)});
    }
    // saleCoef is the number of stock units in one sale unit. An item with noStock set never gets
    // a balance row.
    void item(const char* code, const char* unit, const char* saleUnit, const char* saleCoef, const char* cost,
              bool noStock) {
        c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, CodUM, CodUMVen, CoefUMVen, CostoStd, NoMag) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {Value(code), Value(unit), Value(saleUnit), D(saleCoef), D(cost), Value(noStock)});
    }
    // A stored document of fiscal year 1 with its rows.
    void document(int64_t number, QDate date, const std::vector<DocRow>& rows) {
        // The date given here is the one that later appears as the last purchase or last sale date
        // of the balance.
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, DataDoc, TipoControparte, "
                                 "Contropartita) VALUES (1, ?, 'FA', ?, 'C', '000001')"),
                  {Value(number), Value(date)});
        // Rows are numbered from 1 in the order of the list, which is how a test can name a single
        // row.
        int line = 0;
        for (const DocRow& r : rows)
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Deposito, Articolo, "
                                     "Causale, UM, Quantita, c_Prz, c_TotImp, ProgID) "
                                     "VALUES (1, ?, ?, 'SEDE', ?, ?, ?, ?, ?, ?, ?)"),
                      {Value(number), Value(++line), Value(r.article), Value(r.causal), Value(r.unit), D(r.quantity),
                       D(r.price), *Money::parse(r.taxable), Value(r.progId)});
    }
    // A sign of 1 applies the document and -1 takes it back. The result is 0 on success, otherwise
    // a code such as StockClosed or StockItemMissing.
    int apply(int64_t number, int sign) { return DocAggiornaMagazzino(db.context(), 1, number, sign, true); }

    // Every total of an item's balance in the current year, as text, for comparisons.
    std::map<QString, QString> balance(const char* article) {
        db::Recordset r = c.query(QStringLiteral("SELECT * FROM SaldiMagazzino WHERE Esercizio = 2 AND Deposito = 'SEDE' "
                                                 "AND CodArt = ?"),
                                  {Value(article)});
        std::map<QString, QString> b;
        // No balance row gives an empty map. Tests use this to tell an item that never moved from
        // one whose totals are 0.
        if (r.isEmpty()) return b;
        for (const char* column : {"GiacInizialeQTA", "GiacInizialeVal", "EsistenzaQTA", "EsistenzaVAL", "ImpegnatoQTA",
                                   "ImpegnatoVAL", "ProgCarichiQTA", "ProgCarichiVAL", "ProgScarichiQTA",
                                   "ProgScarichiVAL", "CostoMedio", "PrezzoMedio", "UltimoCosto", "UltimoPrezzo"})
            b[column] = QString::fromStdString(r.decimal(column).toString());
        b["DataUltimoAcq"] = r.dateTime("DataUltimoAcq").date().toString(Qt::ISODate);
        b["DataUltimaVen"] = r.dateTime("DataUltimaVen").date().toString(Qt::ISODate);
        return b;
    }
    // Counts the rows of all years, deposits and items, so 0 means that nothing at all was posted.
    int balanceRows() { return int(c.query(QStringLiteral("SELECT COUNT(*) AS n FROM SaldiMagazzino")).integer("n")); }
};

TEST_P(StockLedger, ApplyTakeBackAndApplyAgain) {
    document(1, QDate(2026, 2, 1), {{"MERCE", "ACQ", "NR", "100", "4", "400"}});
    // The box sale is 3 × 12 = 36 pieces: quantity 100 - 36 = 64, value 400 - 36 × 5 = 220.
    document(2, QDate(2026, 3, 1), {{"MERCE", "VEN", "CF", "3", "20", "60"}, {"ONO", "VEN", "ORE", "2", "50", "100"}});
    ASSERT_EQ(apply(1, 1), 0);
    ASSERT_EQ(apply(2, 1), 0);
    const auto applied = balance("MERCE");
    EXPECT_EQ(applied.at("EsistenzaQTA"), "64") << "3 boxes of 12 leave, in the current year";
    EXPECT_EQ(applied.at("EsistenzaVAL"), "220") << "valued at the standard cost";
    EXPECT_EQ(applied.at("ProgCarichiVAL"), "400");
    EXPECT_EQ(applied.at("ProgScarichiQTA"), "36");
    EXPECT_EQ(applied.at("CostoMedio"), "4");
    // Agrees with goods out at standard cost, 180 / 36 = 5; the 60 billed would give 1.67.
    EXPECT_EQ(applied.at("PrezzoMedio"), "5");
    EXPECT_EQ(applied.at("UltimoCosto"), "4");
    // The price of the row as written, per box of 12, not converted to one piece.
    EXPECT_EQ(applied.at("UltimoPrezzo"), "20");
    EXPECT_EQ(applied.at("DataUltimoAcq"), "2026-02-01");
    EXPECT_EQ(applied.at("DataUltimaVen"), "2026-03-01");
    EXPECT_TRUE(balance("ONO").empty()) << "services are not kept in stock";
    const StockAvailability s = ArticoloGetSaldi(db.context(), "MERCE", "SEDE");
    EXPECT_EQ(s.onHand, D("64"));
    EXPECT_EQ(s.available, D("64"));
    EXPECT_EQ(ArticoloGetSaldi(db.context(), "MERCE", "SEDE", 1).onHand, Decimal8()) << "nothing in the document's year";

    ASSERT_EQ(apply(2, -1), 0);
    const auto takenBack = balance("MERCE");
    EXPECT_EQ(takenBack.at("EsistenzaQTA"), "100");
    EXPECT_EQ(takenBack.at("ProgScarichiQTA"), "0");
    EXPECT_EQ(takenBack.at("UltimoPrezzo"), "20") << "last prices move only when applying";
    EXPECT_EQ(takenBack.at("DataUltimaVen"), "2026-03-01");
    ASSERT_EQ(apply(2, 1), 0);
    // Compares the whole map with the first application, so taking back and applying again must
    // leave no difference in any total, average, last price or date.
    EXPECT_EQ(balance("MERCE"), applied);
}

TEST_P(StockLedger, CommittedQuantitiesAndOneRow) {
    document(1, QDate(2026, 2, 1), {{"MERCE", "ORD", "NR", "8", "4", "32"}, {"MERCE", "ORD", "NR", "2", "4", "8"}});
    // Posts row 2 alone, so 2 is committed and not the document's 10. With nothing on hand the
    // available quantity goes below zero: 0 - 2 = -2.
    ASSERT_EQ(DocAggiornaMagazzinoRiga(db.context(), 1, 1, 2, 1, true), 0);
    const StockAvailability s = ArticoloGetSaldi(db.context(), "MERCE", "SEDE");
    EXPECT_EQ(s.committed, D("2"));
    EXPECT_EQ(s.available, D("-2"));
    EXPECT_EQ(DocAggiornaMagazzinoRiga(db.context(), 1, 1, 9, 1, true), 0) << "a row that does not exist";
    EXPECT_EQ(ArticoloGetSaldi(db.context(), "MERCE", "SEDE").committed, D("2"));
}

// Calls the balance update directly with a movement built by hand, without a stored document, to
// look at the unit conversion on its own.
TEST_P(StockLedger, QuantityInStockUnits) {
    struct Case {
        const char* what;
        const char* article;
        const char* causal;
        const char* unit;
        const char* quantity;
        const char* unit2;
        const char* quantity2;
        int sign;
        const char* moved;  // EsistenzaQTA change
    };
    // A coefficient of 0 counts as 1, so 3 CF stay 3. Units match whatever their case ("nr" is
    // NR). A second quantity in the stock unit wins over the conversion: 7, not 36. In the last
    // case the quantity arrives already negative: -3 × 12 × -1 from the causal is 36, and Segno is
    // not multiplied in a second time.
    const Case cases[] = {
        {"sale unit of 12", "MERCE", "VEN", "CF", "3", "", "0", 1, "-36"},
        {"sale unit with coefficient 0", "MERCE0", "VEN", "CF", "3", "", "0", 1, "-3"},
        {"stock unit", "MERCE", "VEN", "nr", "3", "", "0", 1, "-3"},
        {"second unit in the stock unit", "MERCE", "VEN", "CF", "3", "NR", "7", 1, "-7"},
        {"a purchase in the sale unit is not converted", "MERCE", "ACQ", "CF", "3", "", "0", 1, "3"},
        {"an item without a unit", "SENZAUM", "VEN", "CF", "3", "", "0", 1, "-3"},
        {"taken back", "MERCE", "VEN", "CF", "-3", "", "0", -1, "36"},
    };
    for (const Case& k : cases) {
        // Each case runs in a transaction that is rolled back, so it starts without a balance.
        // Otherwise the second MERCE case would find -36 and end at -39.
        db::Transaction t = c.transaction();
        MovimentoMagazzino m;
        m.Deposito = "SEDE";
        m.Articolo = k.article;
        m.Causale = k.causal;
        m.UM = k.unit;
        m.Quantita = D(k.quantity);
        m.UM2 = k.unit2;
        m.Qta2 = D(k.quantity2);
        m.Segno = k.sign;
        ASSERT_EQ(AggiornamentoSaldiMagazzino(db.context(), m), 0) << k.what;
        EXPECT_EQ(balance(k.article).at("EsistenzaQTA"), k.moved) << k.what;
        t.rollback();
    }
}

// Sells 2 pieces under each valuation, with or without an earlier purchase of 10 at 4.5.
TEST_P(StockLedger, GoodsOutValuation) {
    document(1, QDate(2026, 2, 1), {{"MERCE", "VEN", "NR", "2", "20", "40"}});
    document(2, QDate(2026, 2, 2), {{"MERCE", "ACQ", "NR", "10", "4.5", "45"}});
    struct Case {
        const char* what;
        int valuation;
        bool purchased;
        const char* value;  // EsistenzaVAL after the sale
    };
    // At standard cost the sale is worth 2 × 5 = 10. With the purchase in place the average is
    // 4.5, so 45 - 2 × 4.5 = 36, where the standard cost would have left 35. Without a purchase
    // the average is 0 and the standard cost steps in.
    const Case cases[] = {
        {"standard cost", 0, false, "-10"},
        {"average cost of 0: the standard cost", 1, false, "-10"},
        {"average cost", 1, true, "36"},
        {"any other valuation: 0", 11, false, "0"},
    };
    for (const Case& k : cases) {
        db::Transaction t = c.transaction();
        c.execute(QStringLiteral("UPDATE Ditta SET TipoValMag = ?"), {Value(k.valuation)});
        // The purchase has to come before the sale, which is valued at the average found when it
        // is posted.
        if (k.purchased) ASSERT_EQ(apply(2, 1), 0);
        ASSERT_EQ(apply(1, 1), 0) << k.what;
        EXPECT_EQ(balance("MERCE").at("EsistenzaVAL"), k.value) << k.what;
        t.rollback();
    }
}

TEST_P(StockLedger, LeftoversAndOpeningBalances) {
    document(1, QDate(2026, 2, 1), {{"MERCE", "ACQ", "NR", "1.00001", "1", "1"}});
    document(2, QDate(2026, 2, 2), {{"MERCE", "VEN", "NR", "1", "1", "1"}});
    document(3, QDate(2026, 1, 1), {{"P1", "GIA", "NR", "5", "10", "50"}});
    ASSERT_EQ(apply(1, 1), 0);
    ASSERT_EQ(apply(2, 1), 0);
    EXPECT_EQ(balance("MERCE").at("EsistenzaQTA"), "0") << "0.00001 left is nothing";

    ASSERT_EQ(apply(3, 1), 0);
    // Applied a second time on purpose: the opening quantity stays at 5, while the goods-in total
    // becomes 5 + 5 = 10.
    ASSERT_EQ(apply(3, 1), 0);
    auto opening = balance("P1");
    EXPECT_EQ(opening.at("GiacInizialeQTA"), "5") << "replaced, not added";
    EXPECT_EQ(opening.at("GiacInizialeVal"), "50");
    EXPECT_EQ(opening.at("EsistenzaQTA"), "0");
    EXPECT_EQ(opening.at("ProgCarichiQTA"), "10") << "the other totals still add up";
    // The quantity on hand is the opening balance plus the movements of the year, here 5 + 0.
    EXPECT_EQ(ArticoloGetSaldi(db.context(), "P1", "SEDE").onHand, D("5"));
    // One take-back is enough to empty the opening balance, although the document was applied
    // twice.
    ASSERT_EQ(apply(3, -1), 0);
    EXPECT_EQ(balance("P1").at("GiacInizialeQTA"), "0");
}

TEST_P(StockLedger, BillOfMaterialsMovesTheComponents) {
    // Adds P3 to the components of this one document row, 1.5 for each kit; 77 is the ProgID the
    // row carries.
    c.execute(QStringLiteral("INSERT INTO MovimentiMagazzinoExt (ProgID, Tipo, Codice, sng1) VALUES (77, 'DB', 'P3', ?)"),
              {D("1.5")});
    document(1, QDate(2026, 2, 1), {{"KIT", "KIT", "NR", "3", "100", "300", 77}});
    ASSERT_EQ(apply(1, 1), 0);
    EXPECT_TRUE(balance("KIT").empty()) << "never the item itself";
    // Three kits take 3 × 2 = 6 of P1, worth 6 × 3 = 18 at its standard cost; the cost in the bill
    // of materials would give 21.
    EXPECT_EQ(balance("P1").at("EsistenzaQTA"), "-6");
    EXPECT_EQ(balance("P1").at("EsistenzaVAL"), "-18") << "a sale values components at their standard cost";
    // 3 × 0.333331 is 0.999993, kept as 0.99999.
    EXPECT_EQ(balance("P2").at("EsistenzaQTA"), "-0.99999") << "rounded to five places";
    EXPECT_EQ(balance("P3").at("EsistenzaQTA"), "-4.5") << "the row's own components follow";
    EXPECT_TRUE(balance("P9").empty()) << "the replacing variant only when a row component says so";

    // The flag is turned on between applying and taking back, so the second pass moves P9 too. It
    // ends at 3 because 3 × 1 comes back without ever having left, while P3 returns to 0.
    c.execute(QStringLiteral("UPDATE MovimentiMagazzinoExt SET flg1 = ?"), {Value(true)});
    ASSERT_EQ(apply(1, -1), 0);
    EXPECT_EQ(balance("P9").at("EsistenzaQTA"), "3");
    EXPECT_EQ(balance("P3").at("EsistenzaQTA"), "0");
}

TEST_P(StockLedger, ClosedStockAndMissingItemsRollTheDocumentBack) {
    // NONE is not in Articoli. It stands in the second row so that a valid movement has already
    // been posted when the document fails.
    document(1, QDate(2026, 2, 1), {{"MERCE", "ACQ", "NR", "10", "4", "40"}, {"NONE", "ACQ", "NR", "1", "1", "1"}});
    // One row holds a service and the other has no article at all; neither has anything to post.
    document(2, QDate(2026, 2, 1), {{"ONO", "VEN", "ORE", "2", "50", "100"}, {"", "VEN", "", "0", "0", "0"}});
    document(3, QDate(2026, 2, 1), {{"MERCE", "ACQ", "NR", "10", "4", "40"}});
    EXPECT_EQ(apply(1, 1), StockItemMissing);
    EXPECT_EQ(balanceRows(), 0) << "the first row is rolled back with the document";

    // The document is dated 1 February, after this closing date, and is refused all the same: a
    // closing date on the current year is enough.
    c.execute(QStringLiteral("UPDATE TbEsercizi SET dtChiusuraMag = ? WHERE escznum = 2"), {Value(QDate(2026, 1, 31))});
    test::ScriptedPrompter prompter;  // the ledger itself shows nothing
    EXPECT_EQ(apply(3, 1), StockClosed);
    EXPECT_EQ(apply(2, 1), 0) << "rows that move no stock are not refused";
    EXPECT_EQ(balanceRows(), 0);
    {
        db::Transaction t = c.transaction();
        // Run inside a transaction already open here and with the last argument false, the call
        // gives the same refusal. Nothing is committed when the block ends.
        EXPECT_EQ(DocAggiornaMagazzino(db.context(), 1, 3, 1, false), StockClosed);
    }
    c.execute(QStringLiteral("UPDATE TbEsercizi SET dtChiusuraMag = NULL WHERE escznum = 2"));
    // Closes the year the document is stored in, while the current year is open again.
    c.execute(QStringLiteral("UPDATE TbEsercizi SET dtChiusuraMag = ? WHERE escznum = 1"), {Value(QDate(2025, 12, 31))});
    EXPECT_EQ(apply(3, 1), 0) << "only the current year's closing counts";

    prompter.answer(PromptAnswer::Ok);
    ShowStockClosedMessage();
    // A single prompt in total proves that the refusals above showed none; this one comes from
    // ShowStockClosedMessage.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, "Impossibile aggiornare! Esercizio chiuso!");
    EXPECT_EQ(prompter.asked()[0].icon, PromptIcon::Warning);
}

VELMARP_ON_BOTH_ENGINES(StockLedger);

// Two workstations moving the same new item at once: neither fails on the
// new balance row and no movement is lost.
class StockLedgerConcurrency : public StockLedger {};

TEST_P(StockLedgerConcurrency, TwoWorkstationsLoseNoMovement) {
    // No balance row exists before the threads start, so both may try to create it. Applying the
    // same document again and again is accepted, each time as a new movement.
    document(1, QDate(2026, 2, 1), {{"MERCE", "ACQ", "NR", "10", "4", "40"}});
    constexpr int kRounds = 100;
    // Each thread gets a connection and a context of its own, as two workstations would.
    auto first = db.openAnother();
    auto second = db.openAnother();
    auto work = [&](db::Connection& connection, std::vector<int>& results) {
        DocumentContext context{connection, "mario", "PC2"};
        context.currentFiscalYear = 2;
        for (int i = 0; i < kRounds; ++i) results.push_back(DocAggiornaMagazzino(context, 1, 1, 1, true));
    };
    // Each thread fills its own vector, and both are read only after the joins, so the results
    // need no lock.
    std::vector<int> a, b;
    std::thread ta([&] { work(*first, a); });
    std::thread tb([&] { work(*second, b); });
    ta.join();
    tb.join();
    for (const auto* results : {&a, &b})
        EXPECT_EQ(std::count(results->begin(), results->end(), 0), kRounds);
    // 2 threads × 100 rounds × 10 pieces make 2000, and at 40 a round the value below is 8000. An
    // update lost between reading and writing a total would leave less.
    EXPECT_EQ(balance("MERCE").at("EsistenzaQTA"), QString::number(2 * kRounds * 10));
    EXPECT_EQ(balance("MERCE").at("ProgCarichiVAL"), QString::number(2 * kRounds * 40));
}

VELMARP_ON_BOTH_ENGINES(StockLedgerConcurrency);

}  // namespace
}  // namespace velmarp::documents
