// The coded tables: their categories, the rules of their items and the
// items written, read and deleted on both engines.
#include <gtest/gtest.h>

#include "core/FixedDecimal.h"
#include "registries/RegistriesTestSupport.h"
#include "support/ScriptedPrompter.h"
#include "tables/CodedCategories.h"
#include "tables/CodedItems.h"
#include "text/NaturaIVA.h"

namespace velmarp::registries {
namespace {

// An empty request gives the whole list in its fixed order, CM first and TFAT last, so a category
// added at either end changes the front or back checks along with the count.
TEST(CodedCategories, ListsAndDedicatedTables) {
    ASSERT_EQ(CategoriesOf("").size(), 14u);
    EXPECT_EQ(CategoriesOf("").front().code, "CM");
    EXPECT_EQ(CategoriesOf("").back().code, "TFAT");
    // Names are separated by bars. Of the four parts here the empty one and the unknown one are
    // dropped without an error, which leaves two categories; the size is asserted first because
    // the next lines index the result.
    const auto chosen = CategoriesOf("Nazioni||zone|Sconosciuta");
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].code, "NA");
    EXPECT_EQ(chosen[1].table, "TabZone");
    for (const char* code : {"CM", "ba", "ZN", "VA", "IV"}) EXPECT_TRUE(IsDedicatedCategory(code)) << code;
    // A substring search in a bar-separated list of codes would accept "", "|" and "M|" (the end
    // of CM with its separator); the test demands a match on a whole code.
    for (const char* code : {"CP", "RI", "NA", "", "|", "M|"}) EXPECT_FALSE(IsDedicatedCategory(code)) << code;
    EXPECT_EQ(CategoryReportFile("CP"), "tabCP.rpt");
}

TEST(CodedCategories, ItemRules) {
    // With no decimals the decimal point goes too; otherwise one zero follows it for each decimal.
    EXPECT_EQ(CurrencyFormat(0), "#,##0");
    EXPECT_EQ(CurrencyFormat(2), "#,##0.00");
    EXPECT_EQ(CurrencyFormat(3), "#,##0.000");
    // The euro and the lira are kept whatever the case or the trailing spaces of the code. The
    // rule belongs to VA alone: the same code EUR may be deleted under CP.
    EXPECT_FALSE(MayDeleteCodedItem("VA", "eur"));
    EXPECT_FALSE(MayDeleteCodedItem("VA", "LIT "));
    EXPECT_TRUE(MayDeleteCodedItem("VA", "USD"));
    EXPECT_TRUE(MayDeleteCodedItem("CP", "EUR"));
    // What precedes the colon is the code, trimmed, so "NC : Nota" gives NC; an entry without a
    // colon is taken whole and an empty one is skipped. Each code is closed by a semicolon, and
    // decoding must not return an empty code for the last one.
    EXPECT_EQ(EncodeDocumentTypes({"FA: Fattura", "", "XX", "NC : Nota"}), "FA;XX;NC;");
    EXPECT_EQ(DocumentTypeCodes("FA;XX;NC;"), (QStringList{"FA", "XX", "NC"}));
    EXPECT_TRUE(DocumentTypeCodes("").isEmpty());
}

TEST(CodedCategories, ElectronicInvoiceNature) {
    // No nature at all counts as acceptable here, and so do N1 and N4, which stand without a
    // subcode. N2, N3 and N6 need one, and the match is case-sensitive.
    for (const char* n : {"", "N2.1", "N3.5", "N6.9", "N1", "N4"}) EXPECT_TRUE(IsNaturaDettagliata(n)) << n;
    for (const char* n : {"N2", "N3", "N6", "N9", "n2.1"}) EXPECT_FALSE(IsNaturaDettagliata(n)) << n;
    EXPECT_FALSE(NatureDettagliate().contains("N3"));
    EXPECT_TRUE(NatureDettagliate().contains("N3.1"));
    const struct {
        bool zeroRate;
        VatCodeNature code;
        // The expected answer: a zero rate asks when the nature is missing or generic. A stored
        // nature comes before the flags, so N3.1 with the not taxable flag does not fall back to
        // N3.
        bool asks;
    } cases[] = {
        {false, {}, false},                          // a taxed code
        {true, {}, true},                            // zero rate, no nature at all
        {true, {"", true, false, false, 0}, true},   // not taxable: generic N3
        {true, {"", false, true, false, 0}, false},  // exempt: N4
        {true, {"N3.1", true, false, false, 0}, false},
        {true, {"N6", false, false, false, 0}, true},  // a stored generic nature
    };
    for (const auto& c : cases) EXPECT_EQ(NaturaDaConfermare(c.zeroRate, c.code), c.asks) << c.code.NaturaFE.toStdString();
}

TEST(CodedCategories, PrintFormulasQuoteTheCompanyName) {
    const QStringList f = CodedTablePrintFormulas("Tester", "Studio Dell'Orto \"Associati\"");
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[0], "IDUser=\"Tester\"");
    // The value sits between double quotes, so a double quote inside it is doubled and the
    // apostrophe is left alone. The three quotes at the end are the doubled one after Associati
    // and the closing one.
    EXPECT_EQ(f[1], "AZI_RagSoc=\"Studio Dell'Orto \"\"Associati\"\"\"");
    EXPECT_EQ(f[2], "AZI_Indirizzo1=\"\"");
}

class CodedItemsData : public ::testing::TestWithParam<db::Engine> {
protected:
    test::RegistriesDatabase db{GetParam()};
    db::Connection& c() { return db.connection(); }
    // The result of the lookup is dereferenced unchecked, so pass only codes that the category
    // list holds.
    const CodedCategory& cat(const char* code) { return *FindCategory(code); }
};

TEST_P(CodedItemsData, TabelleItemsInCapitalsWithTheAuditStamp) {
    // The code is trimmed and put in capitals on saving, and reading ignores case: " vip " is
    // stored as VIP and found as "Vip".
    ASSERT_TRUE(SaveCodedItem(c(), cat("XC"), " vip ", "Clienti importanti", ItemValues{}, "Tester"));
    const auto item = ReadCodedItem(c(), cat("XC"), "Vip");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value("Cod").toText(), "VIP");
    EXPECT_EQ(item->value("Cat").toText(), "XC");
    EXPECT_EQ(item->value("User").toText(), "Tester");
    EXPECT_TRUE(CodedItemCodes(c(), cat("XC")).contains("VIP"));
    // Saved again with one column: the other columns keep what they hold.
    c().execute("UPDATE Tabelle SET memo1 = 'nota' WHERE Cat = 'XC' AND Cod = 'VIP'");
    // The row is updated in place: only the description and Lng1 are given, memo1 survives and the
    // count below stays at one.
    ASSERT_TRUE(SaveCodedItem(c(), cat("XC"), "vip", "Importanti", {{"Lng1", Value(7)}}, "Altro"));
    const auto again = ReadCodedItem(c(), cat("XC"), "VIP");
    EXPECT_EQ(again->value("Desc").toText(), "Importanti");
    EXPECT_EQ(again->value("Lng1").toInt(), 7);
    EXPECT_EQ(again->value("memo1").toText(), "nota");
    EXPECT_EQ(db.count("SELECT Cod FROM Tabelle WHERE Cat = 'XC' AND Cod = 'VIP'"), 1);
    ASSERT_TRUE(DeleteCodedItem(c(), cat("XC"), "vip"));
    EXPECT_FALSE(ReadCodedItem(c(), cat("XC"), "VIP"));
}

TEST_P(CodedItemsData, DedicatedTablesAndTheCurrencyFormat) {
    // Formato is not passed: saving a currency derives it from Decimali, so 3 gives "#,##0.000",
    // and the later save with 0 must recompute it while leaving Simbolo as it was.
    ASSERT_TRUE(SaveCodedItem(c(), cat("VA"), "usd", "Dollaro", {{"Decimali", Value(3)}, {"Simbolo", Value("$")}},
                              "Tester"));
    auto usd = ReadCodedItem(c(), cat("VA"), "USD");
    ASSERT_TRUE(usd);
    EXPECT_EQ(usd->value("Formato").toText(), "#,##0.000");
    ASSERT_TRUE(SaveCodedItem(c(), cat("VA"), "USD", "Dollaro USA", {{"Decimali", Value(0)}}, "Tester"));
    usd = ReadCodedItem(c(), cat("VA"), "USD");
    EXPECT_EQ(usd->value("Formato").toText(), "#,##0");
    EXPECT_EQ(usd->value("Simbolo").toText(), "$");

    ASSERT_TRUE(SaveCodedItem(c(), cat("ZN"), "sud", "Italia meridionale",
                              {{"% Provvigione 1", Value(*Decimal8::parse("2.5"))}}, "Tester"));
    EXPECT_EQ(ReadCodedItem(c(), cat("ZN"), "SUD")->value("% Provvigione 1").toDecimal(), *Decimal8::parse("2.5"));
    // NORD comes with the test database; the list is in code order, not in order of saving.
    EXPECT_EQ(CodedItemCodes(c(), cat("ZN")), (QStringList{"NORD", "SUD"}));

    ASSERT_TRUE(SaveCodedItem(c(), cat("IV"), "N31", "Non imponibile art. 8",
                              {{"Aliquota", Value(Decimal8::fromInt(0))}, {"NonImponibile", Value(true)},
                               {"NaturaFE", Value("N3.1")}},
                              "Tester"));
    EXPECT_EQ(ReadCodedItem(c(), cat("IV"), "N31")->value("NaturaFE").toText(), "N3.1");
    ASSERT_TRUE(DeleteCodedItem(c(), cat("IV"), "n31"));
    EXPECT_FALSE(ReadCodedItem(c(), cat("IV"), "N31"));
}

// A value the column refuses: the error is shown, nothing is written.
TEST_P(CodedItemsData, FailedSaveWritesNothing) {
    test::ScriptedPrompter prompter;
    // The answer is queued before the save because the error message is shown from inside it.
    prompter.answer(PromptAnswer::Ok);
    // The description of 300 characters is longer than the column takes, so the failure comes from
    // the database and not from a check on the code.
    EXPECT_FALSE(SaveCodedItem(c(), cat("XC"), "LUNGO", QString(300, 'x'), ItemValues{}, "Tester"));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Salvataggio tabella");
    EXPECT_FALSE(ReadCodedItem(c(), cat("XC"), "LUNGO"));
}

VELMARP_ON_BOTH_ENGINES(CodedItemsData);

}  // namespace
}  // namespace velmarp::registries
