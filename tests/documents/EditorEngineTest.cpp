// The editor's row and total engine on its own: discounts, the VAT code
// without amount, VAT rounding by currency, the contribution row and taking
// the VAT out of a price.

#include <gtest/gtest.h>

#include "engine/EditorEngine.h"

namespace velmarp::documents {
namespace {

// Builds rows by hand, puts them in an EditorEngine and compares the amounts it leaves with
// figures that can be worked out on paper; no database is involved. A test pushes rows into
// rows(), has them calculated by RecalcRow, CalcCPA or ScorporaIva, then reads the same rows and
// totals() back. What the engine needs from outside, such as units per package, the contribution
// rate or the share not subject to withholding, is handed in as lambdas. Amounts are parsed from
// text into decimals, so the comparisons need no tolerance.
Decimal8 D(const char* text) { return *Decimal8::parse(text); }
// The parse result is dereferenced unchecked, so the text must be a valid number.
Money M(const char* text) { return *Money::parse(text); }

// Sets the article, quantity, price and VAT; a test fills further fields on the returned row
// before pushing it.
EditorRow Row(const char* qta, const char* prezzo, const char* codIva = "22", const char* aliq = "22") {
    EditorRow r;
    r.articolo = QStringLiteral("ONO");
    r.qta = D(qta);
    r.prezzo = D(prezzo);
    r.codIva = QString::fromLatin1(codIva);
    r.aliqIva = D(aliq);
    return r;
}

// The currency code is matched whole, ignoring case and surrounding blanks: " lit " counts as the
// lira, "XLITX" does not, and an empty code rounds half up.
TEST(VatRounding, UpOnlyForTheLira) {
    const std::vector<std::pair<const char*, AmountRounding>> cases = {
        {"LIT", AmountRounding::Up}, {" lit ", AmountRounding::Up}, {"EUR", AmountRounding::HalfUp},
        {"USD", AmountRounding::HalfUp}, {"", AmountRounding::HalfUp}, {"XLITX", AmountRounding::HalfUp}};
    for (const auto& [code, mode] : cases) EXPECT_EQ(VatRoundingFor(code), mode) << code;
    // 22 % of 4546 is 1000.12, which at no decimals goes up to 1001 or to the nearest, 1000.
    EXPECT_EQ(PercentOf(M("4546"), D("22"), 0, AmountRounding::Up), M("1001"));
    EXPECT_EQ(PercentOf(M("4546"), D("22"), 0, AmountRounding::HalfUp), M("1000"));
    // A tie goes towards the greater number, not away from zero, so -2.345 becomes -2.34.
    EXPECT_EQ(RoundAmount(M("-2.345"), 2, AmountRounding::HalfUp), M("-2.34"));
}

// Percentages apply one after the other and the fixed discount comes off last: 100, 90, 81, then
// 80 net. Two pieces make 160, with VAT of 35.20.
TEST(EditorEngineRows, DiscountsOnPriceAndAmount) {
    EditorEngine e({});
    EditorRow r = Row("2", "100");
    r.sc1 = D("10");
    r.sc2 = D("10");
    r.scval = D("1");
    e.rows().push_back(r);
    e.RecalcRow(0);
    EXPECT_EQ(e.rows()[0].przNetto, D("80"));
    EXPECT_EQ(e.rows()[0].imponibile, M("160"));
    EXPECT_EQ(e.rows()[0].imposta, M("35.2"));
    EXPECT_EQ(e.rows()[0].totale, M("195.2"));
    // This discount works on the row's amount after the price discounts: 50 % of 160 leaves 80.
    e.rows()[0].scInc1 = D("50");
    e.RecalcRow(0);
    EXPECT_EQ(e.rows()[0].imponibile, M("80"));
}

// The row coded 990 has a quantity and a price, yet its total is zero and the document counts only
// the other row: 50 plus 11 of VAT.
TEST(EditorEngineRows, VatCodeWithoutAmountAddsNothing) {
    EditorEngine e({});
    e.rows().push_back(Row("1", "100", "990", "0"));
    e.rows().push_back(Row("1", "50"));
    e.RecalcRow(0);
    e.RecalcRow(1);
    EXPECT_TRUE(e.rows()[0].totale.isZero());
    EXPECT_EQ(e.totals().taxable, M("50"));
    EXPECT_EQ(e.totals().total, M("61"));
}

// Each row is rounded to cents before the sum, but the tax is rounded once per code. Taxing each
// 0.03 separately would give 0.0066, rounded to 0.01, twice, and so 0.02 instead of 0.01.
TEST(EditorEngineRows, OneTaxPerCodeOnTheRoundedTaxables) {
    EditorEngine e({});
    e.rows().push_back(Row("1", "0.025"));  // 0.03
    e.rows().push_back(Row("1", "0.025"));  // 0.03
    for (size_t i = 0; i < 2; ++i) e.RecalcRow(i);
    ASSERT_EQ(e.totals().vat.size(), 1u);
    EXPECT_EQ(e.totals().vat[0].taxable, M("0.06"));
    EXPECT_EQ(e.totals().tax, M("0.01"));  // 0.0132
}

// Of three equal rows only the first has both code and rate, so the base is 100 and not 200 or
// 300.
TEST(EditorEngineRows, WithholdingNeedsACodeAndARate) {
    EditorEngine e({});
    EditorRow a = Row("1", "100");
    a.codRit = QStringLiteral("RA");
    a.aliqRit = D("20");
    EditorRow b = Row("1", "100");
    b.aliqRit = D("20");  // a rate left behind by an emptied code
    EditorRow c = Row("1", "100");
    c.codRit = QStringLiteral("R0");
    for (const EditorRow& r : {a, b, c}) e.rows().push_back(r);
    for (size_t i = 0; i < 3; ++i) e.RecalcRow(i);
    // RecalcRow clears the rate of a row without a code in the row itself, not just in the totals.
    EXPECT_EQ(e.rows()[1].aliqRit, Decimal8());
    EXPECT_EQ(e.totals().withholdingTaxable, M("100"));
    EXPECT_EQ(e.totals().withholdingAmount, M("20"));
}

// The share callback is asked per distinct code, in the order the codes first appear in the rows,
// however many rows carry them.
TEST(EditorEngineRows, EachWithholdingCodesShareIsAskedOnceARecalculation) {
    EditorSettings settings;
    settings.hasWithholding = true;
    EditorEngine e(settings);
    QStringList asked;
    e.setWithholdingShare([&](const QString& code) {
        asked << code;
        return code == "RA" ? D("50") : Decimal8();
    });
    for (const char* code : {"RA", "RB", "RA"}) {
        EditorRow r = Row("1", "100");
        r.codRit = QString::fromLatin1(code);
        r.aliqRit = D("20");
        e.rows().push_back(r);
    }
    // Passing false keeps the callback from being asked for each row; the single Recalc afterwards
    // does it for the whole document.
    for (size_t i = 0; i < 3; ++i) e.RecalcRow(i, false);
    e.Recalc();
    EXPECT_EQ(asked, (QStringList{"RA", "RB"}));
    ASSERT_EQ(e.totals().withholding.size(), 2u);
    // RA: two rows of 100, half of them left out; RB: one row, all of it subject.
    EXPECT_EQ(e.totals().withholding[0].taxable, M("200"));
    EXPECT_EQ(e.totals().withholding[0].notSubject, D("50"));
    EXPECT_EQ(e.totals().withholding[1].taxable, M("100"));
    EXPECT_EQ(e.totals().withholding[1].notSubject, Decimal8());
    // Subject: 200 - 50 % = 100, plus 100; withholding 20 % of 200 = 40.
    EXPECT_EQ(e.totals().withholdingTaxable, M("200"));
    EXPECT_EQ(e.totals().withholdingAmount, M("40"));
}

// The base is the fee row of 1000 alone: counting the expense of 300 would give 52 instead of 40.
// The contribution in row 0 has no fees above it and gets zero.
TEST(EditorEngineRows, ContributionCountsOnlyTheFeeRowsAboveIt) {
    EditorEngine e({}, {}, [](const QString& article) { return article == "CPA" ? D("4") : Decimal8(); });
    EditorRow cpa = Row("0", "0");
    cpa.articolo = QStringLiteral("CPA");
    cpa.tipoZaru = RowKindContribution;
    e.rows().push_back(cpa);
    e.rows().push_back(Row("1", "1000"));
    EditorRow expense = Row("1", "300");
    expense.tipoZaru = RowKindExpense;
    e.rows().push_back(expense);
    e.rows().push_back(cpa);
    for (size_t i = 0; i < e.rows().size(); ++i) e.RecalcRow(i);
    EXPECT_EQ(e.CalcCPA(false, 0), Money());  // above the fee rows
    EXPECT_EQ(e.CalcCPA(true, 3), M("40"));
    EXPECT_EQ(e.rows()[3].prezzo, Decimal8());  // compute only
    // With false the contribution is written into the row, quantity included, and the totals
    // follow: 1000 + 300 + 40.
    e.CalcCPA(false, 3);
    EXPECT_EQ(e.rows()[3].qta, D("1"));
    EXPECT_EQ(e.rows()[3].imponibile, M("40"));
    EXPECT_EQ(e.totals().taxable, M("1340"));
}

// Two notes billed in one document, each with its contribution: each
// contribution is 4 % of its own note's fees (1.000,00 and 500,00), never
// of the fees above the other contribution again.
TEST(EditorEngineRows, EachFeeRowIsTheBaseOfTheContributionBelowIt) {
    EditorEngine e({}, {}, [](const QString& article) { return article == "CPA" ? D("4") : Decimal8(); });
    EditorRow cpa = Row("0", "0");
    cpa.articolo = QStringLiteral("CPA");
    cpa.tipoZaru = RowKindContribution;
    for (const EditorRow& r : {Row("1", "1000"), cpa, Row("1", "500"), cpa}) e.rows().push_back(r);
    for (size_t i = 0; i < e.rows().size(); ++i) e.RecalcRow(i);
    // A base running on past the first contribution would give 60 in row 3, 4 % of 1500.
    EXPECT_EQ(e.CalcCPA(true, 1), M("40"));
    EXPECT_EQ(e.CalcCPA(true, 3), M("20"));
}

// Prices VAT included: a fee of 122,00 at 22 % is 100,00 taxable; its 4 % is
// written as 4,88, so that the row's taxable is 4,00 and its VAT 0,88.
TEST(EditorEngineRows, AContributionInVatInclusivePricesTakesItsVatIntoThePrice) {
    EditorSettings settings;
    settings.vatInclusive = true;
    EditorEngine e(settings, {}, [](const QString& article) { return article == "CPA" ? D("4") : Decimal8(); });
    e.rows().push_back(Row("1", "122"));
    EditorRow cpa = Row("0", "0");
    cpa.articolo = QStringLiteral("CPA");
    cpa.tipoZaru = RowKindContribution;
    e.rows().push_back(cpa);
    // Only the fee row is recalculated here. CalcCPA with false leaves the contribution row with
    // its own taxable and VAT, as the checks below show.
    e.RecalcRow(0);
    EXPECT_EQ(e.CalcCPA(false, 1), M("4"));
    EXPECT_EQ(e.rows()[1].prezzo, D("4.88"));
    // The taxable 4 times 1.22 gives the price to write, 4.88.
    EXPECT_EQ(e.ContributionPrice(1, M("4")), D("4.88"));
    EXPECT_EQ(RoundAmount(e.rows()[1].imponibile, 2, AmountRounding::HalfUp), M("4"));
    EXPECT_EQ(e.rows()[1].imposta, M("0.88"));
    EXPECT_EQ(e.totals().taxable, M("104"));
    EXPECT_EQ(e.totals().tax, M("22.88"));
}

// The price is divided by 1.22 in place, so the document still totals 122, now as 100 plus 22.
TEST(EditorEngineRows, TakingTheVatOutOfAPrice) {
    EditorEngine e({});
    e.rows().push_back(Row("1", "122"));
    e.ScorporaIva(0);
    EXPECT_EQ(e.rows()[0].prezzo, D("100"));
    EXPECT_EQ(e.totals().total, M("122"));
}

// Three packages of 12 replace the typed quantity of 1 with 36, and the amount follows from it: 36
// at 2 is 72.
TEST(EditorEngineRows, PackagesGiveTheQuantity) {
    EditorSettings s;
    s.flgImballi = true;
    s.tipoMov = QStringLiteral("A");
    bool askedPurchase = false;
    // Records the purchase flag, which the engine sets here because the movement type is "A".
    EditorEngine e(s, [&](const QString&, const QString& unit, bool purchase) {
        askedPurchase = purchase;
        return unit == "CF" ? D("12") : Decimal8();
    });
    EditorRow r = Row("1", "2");
    r.umImb = QStringLiteral("CF");
    r.qtaImb = D("3");
    e.rows().push_back(r);
    e.RecalcRow(0);
    EXPECT_TRUE(askedPurchase);
    EXPECT_EQ(e.rows()[0].qta, D("36"));
    EXPECT_EQ(e.rows()[0].imponibile, M("72"));
}

}  // namespace
}  // namespace velmarp::documents
