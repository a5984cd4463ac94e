// The company parameters on a demonstration company: pages chosen by the
// caller, field rules, what a save writes, and the e-invoice file counter.
#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

#include "../users/AdminFixture.h"
#include "company/EInvoiceCounter.h"
#include "company/frmOptions.h"
#include "forms/FieldError.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;

namespace {

// Checks the company parameters window from opening to saving. SetUp provides the accounts that
// the fields look up, then each test opens the window with all pages or a chosen one, types values
// and confirms. Results are read straight from the database, since a save spreads over the company
// row, the year's row and the counter row. The counter tests depend on their order, each step
// starting from the number the previous one stored.
class CompanyParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The chart of accounts the account fields decode (the accounting tables' own when present).
        db::Connection& c = fx_.company();
        // The table is created just when absent, and the loop below adds just the accounts not yet
        // there, so an existing chart is kept and the primary key is not violated.
        if (!c.tableNames().contains("TbPiacon", Qt::CaseInsensitive))
            c.execute("CREATE TABLE TbPiacon (CmpCCodice TEXT PRIMARY KEY, cmpcdescrizione TEXT)");
        for (const char* account : {"1501", "2601"})
            if (c.query("SELECT CmpCCodice FROM TbPiacon WHERE CmpCCodice = ?", {Value(account)}).isEmpty())
                c.execute("INSERT INTO TbPiacon (CmpCCodice, cmpcdescrizione) VALUES (?, ?)",
                          {Value(account), Value(QString("Conto ") + account)});
    }
    frmOptions* open(const QString& pages = {}) {
        auto* w = new frmOptions(fx_.app());
        // The page list goes in before Init, which builds the side list from it; an empty list
        // gives all five pages.
        w->UsrTabList = pages;
        w->Init();
        return w;
    }
    bool type(frmOptions* w, const char* key, const QString& text) {
        w->setText(key, text);
        return w->Validate(forms::ValidateField, w->control(key));
    }
    // Reads the number from the database, not from the window, so a test can tell a stored value
    // from a displayed one.
    long long storedCounter() {
        return fx_.company().query("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = 0 AND CTQuale = 'FTEL'")
            .value(0)
            .toInt();
    }

    test::AdminFixture fx_;
    test::ScriptedPrompter prompter_;
};

TEST_F(CompanyParametersTest, SaveWritesTheRowTheYearCurrencyAndTheStamp) {
    fx_.company().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione) VALUES ('Z22', 'Aliquota 22%')");
    // Set before the save, which is expected to stamp this name on the company row.
    fx_.session().UserName = "Supervisore";
    frmOptions* w = open();
    EXPECT_EQ(w->windowTitle(), "Parametri azienda - DEMO");
    EXPECT_EQ(w->sideList()->count(), 5);
    EXPECT_EQ(w->text("txt(61)"), "EUR");
    EXPECT_EQ(w->text("pnl(61)"), "Euro");
    EXPECT_TRUE(type(w, "txt(51)", "z22"));
    EXPECT_EQ(w->text("pnl(51)"), "Aliquota 22%");
    // Typed with a decimal comma; the stored value must equal 5.5.
    EXPECT_TRUE(type(w, "txt(33)", "5,5"));
    EXPECT_TRUE(type(w, "txt(61)", "lit"));
    qobject_cast<QComboBox*>(w->control("cbo(0)"))->setCurrentIndex(1);  // quarterly
    qobject_cast<QComboBox*>(w->control("cbo(1)"))->setCurrentIndex(1);  // FA
    ASSERT_TRUE(w->Confirm());
    EXPECT_TRUE(prompter_.asked().empty());

    db::Recordset row = fx_.company().query("SELECT * FROM Ditta WHERE DtCodice_Ditta = 'DEMO'");
    EXPECT_EQ(row.text("dftZaruCodIvaOn"), "Z22");
    EXPECT_EQ(row.decimal("IVAInteresse"), *Decimal8::parse("5.5"));
    // The stored value is the number of months in the period, 3 for quarterly, and not the combo
    // row, which is 1.
    EXPECT_EQ(row.integer("DtPeriodicitaLiquidazioneIva"), 3);
    EXPECT_EQ(row.text("TipoGestioneIncassi"), "FA");
    EXPECT_EQ(row.text("User"), "Supervisore");
    // The currency belongs to the year's row, so it is looked up there and not in Ditta.
    EXPECT_EQ(fx_.company().query("SELECT CodVal FROM TbEsercizi WHERE escznum = 1").text("CodVal"), "LIT");
    EXPECT_EQ(fx_.app().context().CodValuta, "LIT");  // the context was reloaded
}

TEST_F(CompanyParametersTest, FeeBillingPageAlone) {
    // The caption is enclosed in separators on both sides. The single page shown keeps its own
    // number, 3, although it is the first in the side list.
    frmOptions* w = open("||" + kFeeBillingPageCaption + "||");
    ASSERT_EQ(w->sideList()->count(), 1);
    EXPECT_EQ(w->shownPage(), 3);
    // The interest rate and the currency are required only on their pages.
    w->setText("txt(33)", "");
    w->setText("txt(61)", "");
    EXPECT_TRUE(w->DataOK());
    w->close();
    // The counterpart: with all pages open, the same empty rate stops the check and raises a
    // prompt.
    frmOptions* all = open();
    all->setText("txt(33)", "");
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(all->DataOK());
    all->close();
}

TEST_F(CompanyParametersTest, FieldRules) {
    frmOptions* w = open();
    // The cases sit on both sides of each limit. The upper one for the counter, 1048575, is 16 to
    // the fifth power less 1, the largest number that fits five hexadecimal digits (FFFFF).
    const struct {
        const char* key;
        const char* text;
        const char* refusal;  // empty: accepted
    } cases[] = {
        {"txt(33)", "100", ""},
        {"txt(33)", "0", ""},
        {"txt(33)", "100.5", "La percentuale deve essere un numero tra 0 e 100"},
        {"txt(33)", "-1", "La percentuale deve essere un numero tra 0 e 100"},
        {"txt(33)", "molto", "E' richiesto un valore numerico."},
        {"txt(12)", "", ""},
        {"txt(12)", "1001001", "E' richiesto un mastro/conto valido (no sottoconto)"},
        {"txt(56)", "0", "Il progressivo deve essere un numero intero da 1 a 1048575"},
        {"txt(56)", "1048576", "Il progressivo deve essere un numero intero da 1 a 1048575"},
        {"txt(56)", "12a", "Il progressivo deve essere un numero intero da 1 a 1048575"},
        {"txt(56)", "1048575", ""},
    };
    for (const auto& c : cases) {
        const size_t before = prompter_.asked().size();
        // An answer is queued just for the cases that should be refused, so an accepted value has
        // none waiting.
        if (*c.refusal) prompter_.answer(PromptAnswer::Ok);
        EXPECT_EQ(type(w, c.key, c.text), !*c.refusal) << c.key << " " << c.text;
        if (*c.refusal) {
            // Exactly one new prompt must have appeared; otherwise the message read next could
            // belong to an earlier case.
            ASSERT_EQ(prompter_.asked().size(), before + 1);
            EXPECT_EQ(prompter_.asked().back().text, c.refusal);
        }
    }
    w->close();
}

TEST_F(CompanyParametersTest, EInvoiceCounter) {
    // The result is padded to five digits, so 15 becomes 0000F, and text that is not a number
    // gives zeros.
    EXPECT_EQ(EInvoiceCounterHex("15"), "0000F");
    EXPECT_EQ(EInvoiceCounterHex("1048575"), "FFFFF");
    EXPECT_EQ(EInvoiceCounterHex("abc"), "00000");
    EXPECT_EQ(ParseEInvoiceCounter(" 7 "), 7);

    // Opening creates the row with 1.
    frmOptions* w = open();
    EXPECT_EQ(w->text("txt(56)"), "1");
    EXPECT_EQ(storedCounter(), 1);
    w->setText("txt(56)", "15");
    // The hexadecimal box follows the typed number straight away, with no validation call in
    // between.
    EXPECT_EQ(w->text("txt(57)"), "0000F");
    ASSERT_TRUE(w->Confirm());
    EXPECT_EQ(storedCounter(), 15);

    // Left alone, the box does not give back numbers other workstations took meanwhile.
    w = open();
    // The open window has already read 15. This update plays the other workstation, and a save
    // that wrote the window's own number would overwrite the 20.
    fx_.company().execute("UPDATE Contatori SET CTUltimoNumero = 20 WHERE CTEsercizio = 0 AND CTQuale = 'FTEL'");
    ASSERT_TRUE(w->Confirm());
    EXPECT_EQ(storedCounter(), 20);

    // Lowering it below the stored number asks first.
    w = open();
    w->setText("txt(56)", "18");
    prompter_.answer(PromptAnswer::No);
    // Answering No stops the save and leaves 20 stored. The window still holds 18, so confirming
    // again with Yes writes it.
    EXPECT_FALSE(w->Confirm());
    EXPECT_TRUE(prompter_.asked().back().text.startsWith("Il progressivo della fatturazione elettronica 18 è inferiore"));
    EXPECT_EQ(storedCounter(), 20);
    prompter_.answer(PromptAnswer::Yes);
    ASSERT_TRUE(w->Confirm());
    EXPECT_EQ(storedCounter(), 18);
}

}  // namespace
