// The company window on a demonstration company: the row saved and read back,
// the field rules, the code lists and the print-header preview.
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "../users/AdminFixture.h"
#include "company/CompanyLists.h"
#include "company/HeaderPreview.h"
#include "company/frmAzienda.h"
#include "forms/FieldColors.h"
#include "forms/FieldError.h"
#include "forms/ValidationCodes.h"
#include "support/LinkRecorder.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;

namespace {

// Drives the company window on a demonstration company and checks what it shows, asks and stores.
// Most tests open a window, put values into controls addressed by key, and compare the outcome
// with the Ditta row or with the prompts asked. The window and the test's own queries work on the
// same company database, so rows are prepared before opening and read back after saving. An answer
// is queued in the prompter before the step that asks. The preview test at the end needs neither
// window nor database and works on plain header data.
class CompanyDataTest : public ::testing::Test {
protected:
    // Init has already run on the returned window, so a property that must be set earlier needs a
    // window built by hand, as the MemoMode test does.
    frmAzienda* open() {
        auto* w = new frmAzienda(fx_.app());
        w->Init();
        return w;
    }
    // The cast gives null when the key belongs to a control of another class, and callers use the
    // result directly, so the key must name a combo box.
    QComboBox* combo(frmAzienda* w, const char* key) { return qobject_cast<QComboBox*>(w->control(key)); }
    // Types into a field and leaves it.
    bool type(frmAzienda* w, const char* key, const QString& text) {
        // Setting the text and running the field's rule are separate steps. The result is false
        // when the value is refused; tests that call setText alone skip this explicit check.
        w->setText(key, text);
        return w->Validate(forms::ValidateField, w->control(key));
    }

    test::AdminFixture fx_;
    test::ScriptedPrompter prompter_;
};

TEST_F(CompanyDataTest, SavedAndReadBack) {
    // The bank must be stored before its code is typed below, because the description and the IBAN
    // shown in the window are expected to come from this row.
    fx_.company().execute("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, Codice_ABI, Codice_CAB, IBAN) "
                          "VALUES ('BPM', 'Banca Popolare', '05034', '01600', 'IT60')");
    frmAzienda* w = open();
    EXPECT_EQ(w->text("pnl(0)"), "DEMO");
    EXPECT_EQ(w->text("txt(1)"), "Azienda dimostrativa");
    EXPECT_TRUE(type(w, "txt(6)", "it"));
    EXPECT_EQ(w->text("txt(6)"), "IT");
    EXPECT_EQ(w->text("pnl(1)"), "Italia");
    // The last digit is a check digit over the first ten: 0, 2, 4, 6, 8 add up to 20, the doubled
    // others (nines cast out) to 23, and 43 needs 7 to reach 50.
    EXPECT_TRUE(type(w, "txt(7)", "01234567897"));
    EXPECT_TRUE(type(w, "txt(8)", "rssmra00t10a562v"));  // born in a year ending in 00
    EXPECT_EQ(w->text("txt(8)"), "RSSMRA00T10A562V");
    EXPECT_TRUE(type(w, "txt(41)", "m"));
    EXPECT_EQ(w->text("txt(41)"), "M");
    EXPECT_TRUE(type(w, "txt(33)", "bpm"));
    EXPECT_EQ(w->text("pnl(2)"), "Banca Popolare");
    EXPECT_EQ(w->text("txt(34)"), "IT60");
    EXPECT_TRUE(type(w, "txt(17)", "15/03/2001"));
    // Set without validating, in mixed case; the row is still expected to hold the address in
    // lower case.
    w->setText("txt(14)", "Info@Studio.IT");
    w->setText("txt(43)", "10000");
    w->setText("txt(22)", "Chiusura estiva ad agosto");
    SelectItemByCode(combo(w, "cbo(0)"), "12");
    SelectItemByCode(combo(w, "cboRegimeFisc"), "RF19");
    // The first item stands for an empty code: it is stored as empty text, and the reopened window
    // shows no selection (-1) instead of row 0.
    combo(w, "cboTipoCassa")->setCurrentIndex(0);
    bool saved = false;
    w->onSaved = [&] { saved = true; };
    ASSERT_TRUE(w->Confirm());
    EXPECT_TRUE(saved);
    // No answers were queued, and none of the values above may raise a question during typing or
    // saving.
    EXPECT_TRUE(prompter_.asked().empty());

    db::Recordset row = fx_.company().query("SELECT * FROM Ditta WHERE DtCodice_Ditta = 'DEMO'");
    EXPECT_EQ(row.text("DtPartita IVA"), "01234567897");
    EXPECT_EQ(row.text("DtCodice Fiscale"), "RSSMRA00T10A562V");
    EXPECT_EQ(row.text("DtE-mail"), "info@studio.it");
    EXPECT_EQ(row.integer("CodRegione"), 12);
    EXPECT_EQ(row.text("RegimeFiscale"), "RF19");
    EXPECT_EQ(row.text("TipoCassa"), "");
    EXPECT_EQ(row.text("IBAN"), "IT60");
    EXPECT_EQ(row.money("CapSociale"), Money::fromInt(10000));
    EXPECT_EQ(row.dateTime("DtData Iscrizione Registro Imprese").date(), QDate(2001, 3, 15));

    // A second window has to fill itself from the stored row, which proves the reading side as
    // well as the writing side.
    frmAzienda* again = open();
    EXPECT_EQ(again->text("txt(7)"), "01234567897");
    EXPECT_EQ(combo(again, "cbo(0)")->currentText(), "12: Molise");
    EXPECT_EQ(combo(again, "cboRegimeFisc")->currentText().left(5), "RF19:");
    EXPECT_EQ(combo(again, "cboTipoCassa")->currentIndex(), -1);
    EXPECT_EQ(again->text("pnl(2)"), "Banca Popolare");
    EXPECT_EQ(again->text("txt(22)"), "Chiusura estiva ad agosto");
    again->close();
}

TEST_F(CompanyDataTest, FieldRules) {
    frmAzienda* w = open();
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(type(w, "txt(41)", "X"));
    EXPECT_EQ(prompter_.asked().back().text, "I valori accettati sono 'M' o 'F'");
    EXPECT_TRUE(type(w, "txt(41)", ""));

    // A wrong check digit is a warning and not a ban: No keeps the field refused, while Yes lets
    // the same number through.
    prompter_.answer(PromptAnswer::No);
    EXPECT_FALSE(type(w, "txt(7)", "01234567898"));
    EXPECT_EQ(prompter_.asked().back().text, "Partita I.V.A. non corretta! Proseguire comunque?");
    EXPECT_EQ(prompter_.asked().back().title, "Controllo dati fiscali");
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(type(w, "txt(7)", "01234567898"));

    prompter_.answer(PromptAnswer::No);
    // Birth days run from 01 to 31, or from 41 to 71 for women, so 35 falls in the gap between the
    // two ranges.
    EXPECT_FALSE(type(w, "txt(40)", "RSSMRA85T35A562G"));  // day 35
    EXPECT_EQ(prompter_.asked().back().text, "Codice fiscale non corretto! Proseguire comunque?");

    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(type(w, "txt(6)", "XX"));
    // Comparing ten characters ties the prompt to the right message while leaving the rest of its
    // wording open.
    EXPECT_EQ(prompter_.asked().back().text.left(10), forms::ValidationMessage(forms::FieldNotInArchive).left(10));
    w->close();
}

TEST_F(CompanyDataTest, StoredCodesSelectTheirItems) {
    // Regions 1, 12 and 2 share digits, so a match on part of a code would pick the wrong item.
    // RF05 sits on row 3 with RF01 on row 0, and RF03, which has no item, must leave the combo at
    // -1.
    const struct {
        const char* region;
        const char* regime;
        const char* regionItem;
        int regimeRow;
    } cases[] = {{"1", "RF05", "1: Abruzzo", 3}, {"12", "RF01", "12: Molise", 0}, {"2", "RF03", "2: Basilicata", -1}};
    for (const auto& c : cases) {
        // The row is changed before the window opens, so each pass tests the selection made while
        // loading.
        fx_.company().execute("UPDATE Ditta SET CodRegione = ?, RegimeFiscale = ?",
                              {Value(QString(c.region).toInt()), Value(c.regime)});
        frmAzienda* w = open();
        EXPECT_EQ(combo(w, "cbo(0)")->currentText(), c.regionItem);
        EXPECT_EQ(combo(w, "cboRegimeFisc")->currentIndex(), c.regimeRow) << c.regime;
        w->close();
    }
    EXPECT_FALSE(TaxRegimeItems().join('|').contains("RF03"));
}

TEST_F(CompanyDataTest, MissingRowIsReportedAndNotSaved) {
    fx_.company().execute("DELETE FROM Ditta");
    prompter_.answer(PromptAnswer::Ok);
    frmAzienda* w = open();
    EXPECT_EQ(prompter_.asked().back().text,
              "Impossibile trovare il record relativo all'azienda corrente! L'azienda non è stata generata correttamente!");
    // With a company code filled in by hand, the refusal below is tied to the deleted row and not
    // to an empty code.
    w->setText("pnl(0)", "DEMO");
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->SaveData());
    EXPECT_EQ(prompter_.asked().back().text,
              "Impossibile trovare il record dell'azienda. L'azienda non è stata generata correttamente.");
    // A refused save must not create the row it failed to find.
    EXPECT_EQ(fx_.company().query("SELECT COUNT(*) FROM Ditta").value(0).toInt(), 0);
    w->close();
}

TEST_F(CompanyDataTest, NotesOpenHighlighted) {
    auto* w = new frmAzienda(fx_.app());
    // Set before Init, which is where the window is expected to choose the notes page and colour
    // the field.
    w->MemoMode = true;
    w->Init();
    EXPECT_EQ(w->shownPage(), 3);
    EXPECT_EQ(forms::BackgroundColor(w->control("txt(22)")), QColor(255, 255, 192));
    // F6 on the last page goes back to the first.
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the page can be checked on the next line.
    QCoreApplication::sendEvent(w->control("txt(22)"), &f6);
    EXPECT_EQ(w->shownPage(), 1);
    w->close();
}

TEST_F(CompanyDataTest, ALinkedWindowHearsOfEachPageShown) {
    auto* w = open();
    test::LinkRecorder linked;
    // Attached after Init, so the list holds just the two page changes made below.
    w->LinkedForm = &linked;
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QCoreApplication::sendEvent(w->control("txt(1)"), &f6);
    // Kept now, because the next page change alters what shownPage returns.
    const QString byKey = "SHOW " + QString::number(w->shownPage());
    w->showSideItem(3);
    EXPECT_EQ(linked.received, (QStringList{byKey, "SHOW " + QString::number(w->shownPage())}));
    w->close();
}

TEST(HeaderPreview, Lines) {
    HeaderData d;
    d.name = "Studio Rossi";
    d.address = "Via Roma 1";
    d.cap = "00100";
    d.city = "Roma";
    d.province = "RM";
    const auto texts = [](const HeaderData& data) {
        QStringList t;
        for (const HeaderLine& l : HeaderPreviewLines(data)) t << l.text;
        return t;
    };
    EXPECT_EQ(texts(d), (QStringList{"Studio Rossi", "Via Roma 1", "00100 - Roma (RM)"}));
    // Equal VAT and fiscal codes share one label, so 0123 twice gives "P.IVA/C.F.: 0123".
    // Different codes are written side by side, and an absent value takes its label and separator
    // with it.
    const struct {
        const char *vat, *fiscal, *phone, *fax, *web, *mail;
        QStringList tail;
    } cases[] = {
        {"0123", "0123", "", "", "", "", {"P.IVA/C.F.: 0123"}},
        {"0123", "RSS", "06 1", "06 2", "", "a@b.it", {"P.IVA: 0123  C.F.: RSS", "Tel: 06 1  -  Fax: 06 2", "EMail: a@b.it"}},
        {"", "RSS", "", "06 2", "www.x.it", "", {"C.F.: RSS", "Fax: 06 2", "web: www.x.it"}},
        {"0123", "", "06 1", "", "www.x.it", "a@b.it", {"P.IVA: 0123", "Tel: 06 1", "web: www.x.it  -  EMail: a@b.it"}},
    };
    for (const auto& c : cases) {
        // Every case starts from a copy of the same base data, whose three lines are skipped by
        // mid(3) to leave the tail.
        HeaderData e = d;
        e.vatNumber = c.vat;
        e.fiscalCode = c.fiscal;
        e.phone = c.phone;
        e.fax = c.fax;
        e.web = c.web;
        e.email = c.mail;
        EXPECT_EQ(texts(e).mid(3), c.tail);
    }
    // The second header comes right after the name, in the place the address held, and carries the
    // header style.
    d.header2 = "Commercialisti associati";
    EXPECT_EQ(texts(d).value(1), "Commercialisti associati");
    EXPECT_EQ(HeaderPreviewLines(d)[1].style, HeaderLine::Style::Header);
}

}  // namespace
