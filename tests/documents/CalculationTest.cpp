// Documents computed by the editor engine and stored and recalculated from
// their rows, each checked against totals worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>

#include "calc/Currencies.h"
#include "calc/StoredDocumentCalc.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "documents/DocumentsDatabase.h"
#include "engine/EditorEngine.h"
#include "lookups/WithholdingCodes.h"
#include "records/DocumentRowWriter.h"

namespace velmarp::documents {
namespace {

// The parse result is dereferenced unchecked, so D and M may only be given text that parses. That
// is why blank totals are acceptable in cases handed straight to storeDocument, which never reads
// them.
Decimal8 D(const char* text) { return *Decimal8::parse(text); }
Money M(const char* text) { return *Money::parse(text); }

// One input row, filled positionally by the cases, so the order of the fields matters. The
// defaults make {"1", "100"} a fee row at 22 % VAT with no discounts and no withholding. Numbers
// are kept as text so that they reach the decimal types without passing through floating point.
struct CaseRow {
    const char* qta;
    const char* prezzo;
    const char* sc1 = "0";
    const char* sc2 = "0";
    // A third percentage discount, applied to what sc1 and sc2 leave; at 100 it brings the row to
    // zero.
    const char* scInc1 = "0";
    const char* codIva = "22";
    const char* aliqIva = "22";
    const char* codRit = "";
    const char* aliqRit = "0";
    int tipoZaru = RowKindFee;
};

// The expected VAT summary for one code: the sum of its rows' taxable amounts and the tax on that
// sum.
struct VatLine {
    const char* code;
    const char* taxable;
    const char* tax;
};

// A document together with its hand-worked results. The tests that only need stored rows fill in
// the inputs and leave the results blank.
struct CalcCase {
    const char* name;
    const char* currency;
    const char* format;
    // Multiplier from the document currency to the c_ columns. The expected totals below are
    // stated before it is applied.
    const char* cambio;
    std::vector<CaseRow> rows;
    // By hand, in the document currency.
    const char* taxable;
    const char* tax;
    // Only rows carrying a withholding code count here, so it can be lower than the taxable: 1500
    // of 1560 in the fee note, where the contribution row has no code.
    const char* withholdingTaxable;
    const char* withholding;
    // The editor's summary is compared by position, so these lines must follow its order: rows
    // coded 22, 10, 4, 22 are expected as 22, 10, 4. The stored summary is matched by code
    // instead.
    std::vector<VatLine> vat;
};

// Built once, on the first call, and shared by reference. In the several-rates case the two rows
// at 22 % are summed before tax: 100 + 0.05 = 100.05, and 22 % of that is 22.011, rounded to
// 22.01.
const std::vector<CalcCase>& Cases() {
    static const std::vector<CalcCase> cases = {
        {"FeeNoteWithContributionAndWithholding", "EUR", "#,##0.00", "1",
         // 1000 + 500 fees under 20 % withholding; C.P.A. 4 % of 1500 = 60.
         {{"1", "1000", "0", "0", "0", "22", "22", "RA", "20"},
          {"2", "250", "0", "0", "0", "22", "22", "RA", "20"},
          {"1", "60", "0", "0", "0", "22", "22", "", "0", RowKindContribution}},
         "1560", "343.2", "1500", "300", {{"22", "1560", "343.2"}}},
        {"CascadedDiscounts", "EUR", "#,##0.00", "1",
         // 2 × 100 × 0.9 × 0.9 × 0.5 = 81.00; VAT 17.82.
         {{"2", "100", "10", "10", "50"}},
         "81", "17.82", "0", "0", {{"22", "81", "17.82"}}},
        {"SeveralVatRates", "EUR", "#,##0.00", "1",
         // 33.333 → 33.33 at 10 % = 3.333 → 3.33; 10.01 at 4 % = 0.4004 → 0.40.
         {{"1", "100"}, {"3", "11.111", "0", "0", "0", "10", "10"}, {"1", "10.01", "0", "0", "0", "4", "4"},
          {"1", "0.05"}},
         "143.39", "25.74", "0", "0", {{"22", "100.05", "22.01"}, {"10", "33.33", "3.33"}, {"4", "10.01", "0.4"}}},
        {"ForeignCurrencyWithRate", "USD", "#,##0.00", "0.9",
         // 3 × 33.335 = 100.005 → 100.01; VAT 22.0022 → 22.00 (half up).
         {{"3", "33.335"}},
         "100.01", "22", "0", "0", {{"22", "100.01", "22"}}},
        {"LiraRoundsVatUp", "LIT", "#,##0", "1",
         // 4546 × 22 % = 1000.12 → 1001 lire.
         {{"1", "4546"}},
         "4546", "1001", "0", "0", {{"22", "4546", "1001"}}},
        {"CreditNote", "EUR", "#,##0.00", "1",
         {{"1", "-200", "0", "0", "0", "22", "22", "RA", "20"}, {"1", "-8", "0", "0", "0", "22", "22"}},
         "-208", "-45.76", "-200", "-40", {{"22", "-208", "-45.76"}}},
    };
    return cases;
}

EditorRow ToEditorRow(const CaseRow& r) {
    EditorRow row;
    // The contribution row needs the article that the editor test's callback recognises, since
    // that callback answers 4 for CPA and zero for everything else.
    row.articolo = r.tipoZaru == RowKindContribution ? QStringLiteral("CPA") : QStringLiteral("ONORARI");
    row.qta = D(r.qta);
    row.prezzo = D(r.prezzo);
    row.sc1 = D(r.sc1);
    row.sc2 = D(r.sc2);
    row.scInc1 = D(r.scInc1);
    row.codIva = QString::fromLatin1(r.codIva);
    row.aliqIva = D(r.aliqIva);
    row.codRit = QString::fromLatin1(r.codRit);
    row.aliqRit = D(r.aliqRit);
    row.tipoZaru = r.tipoZaru;
    return row;
}

// Parameterised by database engine. GoogleTest builds a new fixture for each test and parameter,
// so document numbers can start again from 1 in every test.
class DocumentCalculation : public ::testing::TestWithParam<db::Engine> {
protected:
    test::DocumentsDatabase db{GetParam()};

    // Stores the header and the raw rows, then has the row recalculation fill in the amounts.
    // Document totals are not computed here: a test that needs them calls RecalcDocTotals or
    // DocRecalc afterwards. The currency must already have been added, because its format supplies
    // the decimals, and numero must be unused within the test.
    void storeDocument(const CalcCase& k, long long numero) {
        db::Connection& c = db.connection();
        // The 2026 registration date lies after the euro cutover, so a later recalculation keeps
        // the rate given in the case. The cutover test overwrites this date.
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, DataReg, CodVal, "
                                 "Cambio) VALUES (1, ?, 'FATT', ?, ?, ?, ?, ?)"),
                  {Value(numero), Value(numero), Value(QDate(2026, 3, 2)), Value(QDate(2026, 3, 2)),
                   Value(QString::fromLatin1(k.currency)), Value(D(k.cambio))});
        long long n = 0;
        for (const CaseRow& r : k.rows) {
            // Only inputs are inserted. The amount columns are left out, so whatever the tests
            // read from them was put there by the recalculation. Rows are numbered from 1 in case
            // order, which lets the tests sort by NumRiga to find them again.
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Quantita, Costounitario, "
                                     "sc1, sc2, scInc1, CodIVA, Aliquota, CodRit, AliqRit, TipoZaru) "
                                     "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {Value(numero), Value(++n), Value(D(r.qta)), Value(D(r.prezzo)), Value(D(r.sc1)), Value(D(r.sc2)),
                       Value(D(r.scInc1)), Value(r.codIva), Value(D(r.aliqIva)), Value(r.codRit), Value(D(r.aliqRit)),
                       Value(r.tipoZaru)});
        }
        const int decimals = GetCurrencyFormat(db.context(), QString::fromLatin1(k.currency)).decimals;
        // The filter is on Numero alone, so this picks up just the new document as long as no two
        // documents share a number.
        db::Recordset rows = c.openForEdit(QStringLiteral("MovimentiMagazzino"), QStringLiteral("Numero = ?"), {Value(numero)});
        WithholdingCodes codes(c);
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            RecalcDocRiga(rows, D(k.cambio), decimals, codes);
            // Saves the amounts of the current row before the cursor moves to the next one.
            rows.update();
        }
    }

    // Runs a new query on every call. A recordset obtained before a recalculation is not reused to
    // check its outcome; the tests call this again.
    db::Recordset header(long long numero) {
        return db.connection().query(QStringLiteral("SELECT * FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"),
                                     {Value(numero)});
    }
};

// Takes each case through three routes: the editor engine, checked against the hand totals, then
// RecalcDocTotals on the stored rows and finally DocRecalc, both checked against the editor. All
// cases share one database, hence a new number for each.
TEST_P(DocumentCalculation, EditorAndStoredTotalsAgreeWithHandTotals) {
    db.addCurrency("EUR", "#,##0.00");
    db.addCurrency("USD", "#,##0.00");
    db.addCurrency("LIT", "#,##0");
    long long numero = 0;
    for (const CalcCase& k : Cases()) {
        SCOPED_TRACE(k.name);
        EditorSettings settings;
        settings.currency = QString::fromLatin1(k.currency);
        settings.decimals = GetCurrencyFormat(db.context(), settings.currency).decimals;
        EditorEngine editor(settings, {}, [](const QString& article) {
            return article == QStringLiteral("CPA") ? D("4") : Decimal8();
        });
        for (const CaseRow& r : k.rows) editor.rows().push_back(ToEditorRow(r));
        // The false leaves the document totals to the single Recalc() below. The VAT-inclusive
        // test omits the argument and reads totals() straight after RecalcRow.
        for (size_t i = 0; i < editor.rows().size(); ++i) editor.RecalcRow(i, false);
        const DocumentTotals& t = editor.Recalc();
        EXPECT_EQ(t.taxable, M(k.taxable));
        EXPECT_EQ(t.tax, M(k.tax));
        // Withholding is not deducted from the total: the fee note gives 1560 + 343.2 = 1903.2,
        // with the 300 reported separately.
        EXPECT_EQ(t.total, M(k.taxable) + M(k.tax));
        EXPECT_EQ(t.withholdingTaxable, M(k.withholdingTaxable));
        EXPECT_EQ(t.withholdingAmount, M(k.withholding));
        // An assertion rather than an expectation, because the loop below indexes both lists with
        // the same counter.
        ASSERT_EQ(t.vat.size(), k.vat.size());
        for (size_t i = 0; i < k.vat.size(); ++i) {
            EXPECT_EQ(t.vat[i].code, QString::fromLatin1(k.vat[i].code));
            EXPECT_EQ(t.vat[i].taxable, M(k.vat[i].taxable));
            EXPECT_EQ(t.vat[i].amount, M(k.vat[i].tax));
        }

        storeDocument(k, ++numero);
        Money total;
        ASSERT_EQ(RecalcDocTotals(db.context(), 1, numero, total), 0);
        EXPECT_EQ(total, t.total);
        db::Recordset h = header(numero);
        const Decimal8 cambio = D(k.cambio);
        EXPECT_EQ(h.money("Imponibile"), t.taxable);
        EXPECT_EQ(h.money("Imposta"), t.tax);
        EXPECT_EQ(h.money("Totale"), t.total);
        // The c_ columns hold the document amount times the rate, kept to four decimals rather
        // than to those of the currency: in the dollar case 122.01 × 0.9 = 109.809.
        EXPECT_EQ(h.money("c_Totale"), multiply<4>(t.total, cambio, Rounding::HalfUp));
        EXPECT_EQ(h.money("c_TotImpRit"), multiply<4>(t.withholdingTaxable, cambio, Rounding::HalfUp));
        EXPECT_EQ(h.money("c_TotRit"), multiply<4>(t.withholdingAmount, cambio, Rounding::HalfUp));
        // Summary lines hang on the header's ID, not on its number, so the join is needed to
        // select by Numero.
        db::Recordset vat = db.connection().query(
            QStringLiteral("SELECT x.Codice, x.dbl1, x.Dbl2, x.c_Dbl2 FROM MovMagExt x JOIN MovMagTestata h ON h.ID = x.IDRec "
                           "WHERE h.Numero = ? AND x.Tipo = 'IVA' ORDER BY x.Codice"),
            {Value(numero)});
        ASSERT_EQ(size_t(vat.recordCount()), k.vat.size());
        for (vat.moveFirst(); !vat.eof(); vat.moveNext()) {
            const QString code = vat.text("Codice");
            // Codes sort as text, giving 10, 22, 4 where the case lists 22, 10, 4, so each line is
            // looked up by code instead of by position.
            const auto line = std::find_if(k.vat.begin(), k.vat.end(),
                                           [&](const VatLine& l) { return code == QString::fromLatin1(l.code); });
            // Must stop the test on an unknown code, since line is dereferenced next.
            ASSERT_NE(line, k.vat.end());
            EXPECT_EQ(vat.money("dbl1"), M(line->taxable));
            EXPECT_EQ(vat.money("Dbl2"), M(line->tax));
            EXPECT_EQ(vat.money("c_Dbl2"), multiply<4>(M(line->tax), cambio, Rounding::HalfUp));
        }

        // The header-only recalculation gives the same totals.
        ASSERT_TRUE(DocRecalc(db.context(), 1, numero));
        // Read afresh, because h was fetched before DocRecalc ran.
        db::Recordset again = header(numero);
        EXPECT_EQ(again.money("Imponibile"), t.taxable);
        EXPECT_EQ(again.money("Imposta"), t.tax);
        EXPECT_EQ(again.money("c_TotRit"), multiply<4>(t.withholdingAmount, cambio, Rounding::HalfUp));
    }
}

TEST_P(DocumentCalculation, StoredRowAmounts) {
    db.addCurrency("EUR", "#,##0.00");
    // First row: 2 × 100 less 10 % = 180, VAT 39.6, total 219.6, withholding 20 % of 180 = 36.
    // Second row: 100 less 50 % = 50, then less 100 % = 0.
    storeDocument({"Row", "EUR", "#,##0.00", "1", {{"2", "100", "10", "0", "0", "22", "22", "RA", "20"}, {"1", "100", "0", "50", "100"}},
                   "", "", "", "", {}},
                  1);
    db::Recordset rows = db.connection().query(QStringLiteral("SELECT * FROM MovimentiMagazzino ORDER BY NumRiga"));
    EXPECT_EQ(rows.money("TotImp"), M("180"));
    EXPECT_EQ(rows.money("TotIVA"), M("39.6"));
    EXPECT_EQ(rows.money("TotRiga"), M("219.6"));
    // Equal to TotRiga because the rate is 1.
    EXPECT_EQ(rows.money("c_TotRiga"), M("219.6"));
    EXPECT_EQ(rows.money("c_TotRit"), M("36"));
    rows.moveNext();
    EXPECT_EQ(rows.money("TotImp"), Money());
    EXPECT_EQ(rows.money("TotIVA"), Money());
}

// A rate left on a row whose withholding code was emptied (or never set)
// withholds nothing, in the row and in the document's totals.
TEST_P(DocumentCalculation, AStoredRowWithoutWithholdingCodeWithholdsNothing) {
    db.addCurrency("EUR", "#,##0.00");
    // Both rows carry a 20 % rate, but only the second has a code.
    storeDocument({"NoCode", "EUR", "#,##0.00", "1", {{"1", "100", "0", "0", "0", "22", "22", "", "20"},
                                                       {"1", "50", "0", "0", "0", "22", "22", "RA", "20"}},
                   "", "", "", "", {}},
                  1);
    db::Connection& c = db.connection();
    db::Recordset first = c.query(QStringLiteral("SELECT AliqRit, c_TotRit FROM MovimentiMagazzino WHERE NumRiga = 1"));
    // The row recalculation clears the rate itself, not just the amount, so the stale rate has to
    // be written back by hand below.
    EXPECT_EQ(first.decimal("AliqRit"), Decimal8());
    EXPECT_EQ(first.money("c_TotRit"), Money());

    // Rows stored with a stale rate, with an empty or a missing code.
    c.execute(QStringLiteral("UPDATE MovimentiMagazzino SET AliqRit = ? WHERE NumRiga = 1"), {Value(D("20"))});
    // An empty string and a null are distinct stored values, and both must count as having no
    // code.
    for (const Value& code : {Value(QString()), Value::null()}) {
        c.execute(QStringLiteral("UPDATE MovimentiMagazzino SET CodRit = ? WHERE NumRiga = 1"), {code});
        Money total;
        ASSERT_EQ(RecalcDocTotals(db.context(), 1, 1, total), 0);
        // Only the second row counts: 50, and 20 % of it is 10. Including the first would give 150
        // and 30.
        EXPECT_EQ(header(1).money("c_TotImpRit"), M("50"));
        EXPECT_EQ(header(1).money("c_TotRit"), M("10"));
    }
}

// Stores the same rows twice, as document 1 through storeDocument and as document 2 through
// DocumentRowWriter, and requires the compared columns to match.
TEST_P(DocumentCalculation, RunRowWriterStoresWhatTheRowRecalculationStores) {
    db.addCurrency("USD", "#,##0.00", "1.2", "0.8");
    // The rate of 1.5 differs from both rates registered for the currency, so a route that ignored
    // the rate it was given would show up in the c_ columns.
    const CalcCase k{"Usd", "USD", "#,##0.00", "1.5",
                     {{"2", "100.12345", "10", "0", "0", "22", "22", "RA", "20"},
                      {"3", "33.333", "0", "50", "0", "22", "22"},
                      {"1", "80", "0", "0", "0", "E10", "0", "RA", "20"}},
                     "", "", "", "", {}};
    storeDocument(k, 1);
    db.connection().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc) VALUES (1, 2, 'FATT')"));
    DocumentRowWriter writer(db.context());
    long long n = 0;
    // scInc1 is not passed to the writer, so the rows of this case must leave it at 0; otherwise
    // document 1 would carry a discount that document 2 never received.
    for (const CaseRow& r : k.rows) {
        NewDocumentRow row;
        row.esercizio = 1;
        row.numero = 2;
        row.numRiga = ++n;
        row.quantita = D(r.qta);
        row.costounitario = D(r.prezzo);
        row.sc1 = D(r.sc1);
        row.sc2 = D(r.sc2);
        row.tipoZaru = r.tipoZaru;
        row.codIva = QString::fromLatin1(r.codIva);
        row.aliquota = D(r.aliqIva);
        row.codRit = QString::fromLatin1(r.codRit);
        row.aliqRit = D(r.aliqRit);
        // The rate and the two decimals are passed in explicitly; the header of document 2 was
        // inserted without currency or rate.
        writer.add(row, D(k.cambio), 2, LocalDateTime(QDate(2026, 3, 2)));
    }
    // Must come before the comparison, so that no added row is still waiting to be written.
    writer.flush();
    const QString columns = QStringLiteral("Quantita, Costounitario, sc1, sc2, CodIVA, Aliquota, CodRit, AliqRit, "
                                           "TotImp, TotIVA, TotRiga, c_Prz, c_TotImp, c_TotIva, c_TotRiga, c_TotRit");
    // Turns each row of a document into one line of text, in row order, so that a mismatch shows
    // the whole row.
    const auto rowsOf = [&](int numero) {
        QStringList out;
        db.connection().forEachRow(
            QStringLiteral("SELECT %1 FROM MovimentiMagazzino WHERE Numero = ? ORDER BY NumRiga").arg(columns),
            {Value(numero)}, [&](const db::RowView& r) {
                QStringList cells;
                for (int i = 0; i < r.fieldCount(); ++i) cells << r.value(i).toText();
                out << cells.join(QLatin1Char('|'));
                return true;
            });
        return out;
    };
    // Guards the comparison that follows, which two empty lists would also pass.
    ASSERT_EQ(rowsOf(1).size(), 3);
    EXPECT_EQ(rowsOf(2), rowsOf(1));
    EXPECT_EQ(db.connection().query(QStringLiteral("SELECT Mode FROM MovimentiMagazzino WHERE Numero = 2")).integer("Mode"),
              2);
}

TEST_P(DocumentCalculation, RecalculationReplacesTheVatSummaryEvenWhenEmpty) {
    db.addCurrency("EUR", "#,##0.00");
    // A quantity of 0 gives no taxable amount, so the recalculated document has no VAT line to
    // write.
    storeDocument({"Zero", "EUR", "#,##0.00", "1", {{"0", "100"}}, "", "", "", "", {}}, 1);
    // Plants an outdated summary line, taking the ID from the only header in the table. The
    // recalculation must delete it even though nothing replaces it.
    db.connection().execute(QStringLiteral("INSERT INTO MovMagExt (IDRec, Tipo, Codice, dbl1) SELECT ID, 'IVA', '22', 5 "
                                           "FROM MovMagTestata"));
    // Starts at a non-zero value so that the zero checked below proves the function assigned it.
    Money total = M("99");
    ASSERT_EQ(RecalcDocTotals(db.context(), 1, 1, total), 0);
    EXPECT_EQ(total, Money());
    EXPECT_TRUE(db.connection().query(QStringLiteral("SELECT * FROM MovMagExt")).isEmpty());
    EXPECT_EQ(header(1).decimal("Cambio"), D("1"));
}

// The two documents differ only in number and registration date, one on each side of the boundary:
// 20 January 2002 has its rate read again from the currency, 21 January keeps the stored one.
TEST_P(DocumentCalculation, RateIsReReadOnlyBeforeTheEuroCutover) {
    db.addCurrency("EUR", "#,##0.00");
    db.addCurrency("USD", "#,##0.00", "1.2", "0.8");
    storeDocument({"Usd", "USD", "#,##0.00", "1.5", {{"1", "100"}}, "", "", "", "", {}}, 1);
    storeDocument({"Usd", "USD", "#,##0.00", "1.5", {{"1", "100"}}, "", "", "", "", {}}, 2);
    // The dates are changed after storing because storeDocument writes the same fixed date for
    // every document.
    db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET DataReg = ? WHERE Numero = 1"),
                            {Value(QDate(2002, 1, 20))});
    db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET DataReg = ? WHERE Numero = 2"),
                            {Value(QDate(2002, 1, 21))});
    Money total;
    ASSERT_EQ(RecalcDocTotals(db.context(), 1, 1, total), 0);
    ASSERT_EQ(RecalcDocTotals(db.context(), 1, 2, total), 0);
    EXPECT_EQ(header(1).decimal("Cambio"), D("1.25"));  // 1 / CambioEur with the euro as default currency
    // The re-read rate is applied to the amounts too: 1 / 0.8 = 1.25, and 100 × 1.25 = 125. The
    // stored 1.5 would have given 150.
    EXPECT_EQ(header(1).money("c_Imponibile"), M("125"));
    EXPECT_EQ(header(2).decimal("Cambio"), D("1.5"));
}

// With prices including 22 % VAT, 122 / 1.22 = 100 taxable and 22 tax. This is checked in the
// editor first, then on a stored document.
TEST_P(DocumentCalculation, VatInclusiveDocumentsTakeTheTaxableBackOut) {
    db.addCurrency("EUR", "#,##0.00");
    EditorSettings settings;
    settings.vatInclusive = true;
    EditorEngine editor(settings);
    editor.rows().push_back(ToEditorRow({"1", "122"}));
    editor.RecalcRow(0);
    EXPECT_EQ(editor.rows()[0].totale, M("122"));
    EXPECT_EQ(editor.rows()[0].imponibile, M("100"));
    EXPECT_EQ(editor.totals().taxable, M("100"));
    EXPECT_EQ(editor.totals().tax, M("22"));

    storeDocument({"Incl", "EUR", "#,##0.00", "1", {{"1", "122"}}, "", "", "", "", {}}, 1);
    db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET flgIVAIncl = ?"), {Value(true)});
    // storeDocument recalculated the row before the flag was set, adding VAT on top of 122.
    // Copying TotImp back makes the row total the gross 122 that DocRecalc has to split. Neither
    // update has a WHERE clause, as only one document exists here.
    db.connection().execute(QStringLiteral("UPDATE MovimentiMagazzino SET TotRiga = TotImp"));
    ASSERT_TRUE(DocRecalc(db.context(), 1, 1));
    EXPECT_EQ(header(1).money("Imponibile"), M("100"));
    EXPECT_EQ(header(1).money("Imposta"), M("22"));
    EXPECT_EQ(header(1).money("Totale"), M("122"));
}

// TEST_P bodies run only once the suite is instantiated; this supplies the engine parameter that
// the fixture reads with GetParam().
VELMARP_ON_BOTH_ENGINES(DocumentCalculation);

}  // namespace
}  // namespace velmarp::documents
