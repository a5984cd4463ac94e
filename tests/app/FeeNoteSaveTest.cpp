// A fee note written by hand in the editor opened by "documenti\NOTA" on the
// demonstration company, saved with Conferma and opened again: what the
// window showed is what is stored, the stored-document calculation agrees,
// and the due dates are those of the total net of withholding.

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "calc/StoredDocumentCalc.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "forms/FormControls.h"
#include "grid/FlexGrid.h"
#include "support/ScriptedInputBox.h"
#include "text/ValueFormat.h"

namespace velmarp::test {
namespace {

// Test literals use a decimal point ("352.40"), while grid cells and window texts use the Italian
// form ("352,40"). The parse result is dereferenced unchecked, so each literal passed here has to
// be a well-formed amount.
Money money(const char* text) { return *Money::parse(text); }

class FeeNoteSave : public ProgramSession {
protected:
    // Walks the MDI windows and returns the first one whose widget is a document editor, or null
    // when there is none. The tests open a single editor and assert on the result before using it.
    documents::frmDoc* editor() {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) return doc;
        return nullptr;
    }
    // Writes the cells in the order given. Unlike FillFeeNote, it doesn't check the column lookup,
    // so each key must name a column the grid really has. Texts are read as UTF-8 because
    // descriptions carry accented letters such as "contabilità".
    void type(documents::frmDoc* doc, int row, const std::vector<std::pair<const char*, const char*>>& cells) {
        FlexGrid* g = doc->grid();
        for (const auto& [key, text] : cells) g->setTextMatrix(row, g->ColByName(QString::fromLatin1(key)), QString::fromUtf8(text));
    }

    // Two fees withholding by `code`, an expense outside VAT, the contribution
    // last; Conferma recomputes the contribution when asked (Yes) and saves.
    // Answers what was shown.
    QStringList typeAndConfirm(documents::frmDoc* doc, const char* code) {
        forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
        forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
        // Quantity 2 at 80,00 makes a fee of 160,00. The typed rate stays 20 whichever code is
        // passed, so any difference between "R20" and "R20M" comes from the code and not from the
        // row.
        type(doc, 1, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", "2"},
                      {"prezzo", "80,00"}, {"codiva", "22"}, {"%iva", "22"}, {"codrit", code}, {"aliqrit", "20"},
                      {"TipoZaru", "0"}});
        type(doc, 2, {{"articolo", "CONT"}, {"descrizione", "Tenuta contabilità"}, {"UM", "NR"}, {"Qta", "1"},
                      {"prezzo", "150,00"}, {"codiva", "22"}, {"%iva", "22"}, {"codrit", code}, {"aliqrit", "20"},
                      {"TipoZaru", "0"}});
        // The expense has no VAT rate and no withholding code. Its 30,00 therefore enters the
        // taxable total and the grand total, but neither the VAT nor the withheld amount.
        type(doc, 3, {{"articolo", "SPESE"}, {"descrizione", "Spese anticipate"}, {"UM", "NR"}, {"Qta", "1"},
                      {"prezzo", "30,00"}, {"codiva", "E15"}, {"TipoZaru", "1"}});
        // Quantity and price are left out on purpose: the price is what Conferma has to work out,
        // 4 % of the 310,00 of fees, or 12,40. The test reads it back from this row after
        // reopening.
        type(doc, 4, {{"articolo", "CPA"}, {"descrizione", "Contributo previdenziale C.P.A. 4%"}, {"codiva", "22"},
                      {"%iva", "22"}, {"TipoZaru", "2"}});
        // Taken before the click so that since() returns just the messages of this confirmation,
        // not those of the log-in or of opening the editor.
        const qsizetype shownBefore = prompter_.shown.size();
        // The answer must be queued before the click, because click() runs its handlers before it
        // returns and the question comes up inside it. Assigning the list also drops answers left
        // over from earlier.
        prompter_.answers = {PromptAnswer::Yes};
        doc->button(0)->click();
        // Lets work the click has posted to the event loop finish before the messages are
        // collected.
        QCoreApplication::processEvents();
        return prompter_.since(shownBefore);
    }
};

TEST_P(FeeNoteSave, AFeeNoteTypedByHandIsStoredAsShownAndReopensEqual) {
    login();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    documents::frmDoc* doc = editor();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->isNewDocument());
    // The number has to be read now: Conferma empties the window, and this is what later finds the
    // stored header and reopens the note.
    const long long numDoc = Value(doc->text(QStringLiteral("txt(4)"))).toInt();
    const QStringList shown = typeAndConfirm(doc, "R20");
    // Stops the test here when nothing was shown, as first() on an empty list is not allowed.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(
        QStringLiteral("Attenzione: l'importo ricalcolato per il contributo previdenziale è di EUR 12,40")))
        << shown.join(QStringLiteral(" | ")).toStdString();

    // By hand: fees 160 + 150 = 310; C.P.A. 4 % = 12,40; VAT 22 % on 322,40 = 70,93;
    // expense 30 outside VAT; total 423,33; withholding 20 % of 310 = 62,00.
    db::Connection& c = *app().cnn;
    const int year = app().context().Esercizio;
    // The number the user sees is looked up with year and document type. The Numero it yields is
    // the key that the due dates and the stored-document calculation use below.
    const db::Recordset h = c.query(QStringLiteral("SELECT Numero, Imponibile, Imposta, Totale, c_TotImpRit, c_TotRit, "
                                                   "Contropartita FROM MovMagTestata WHERE Esercizio = ? AND "
                                                   "TipoDoc = 'NOTA' AND NumDoc = ?"),
                                    {Value(year), Value(numDoc)});
    ASSERT_FALSE(h.isEmpty()) << shown.join(QStringLiteral(" | ")).toStdString();
    const long long numero = h.integer(QStringLiteral("Numero"));
    // 310,00 of fees + 12,40 of contribution + 30,00 of expense = 352,40. This is more than the
    // 322,40 the VAT is worked out on, because the expense counts as taxable here without bearing
    // VAT.
    EXPECT_EQ(h.money(QStringLiteral("Imponibile")), money("352.40"));
    EXPECT_EQ(h.money(QStringLiteral("Imposta")), money("70.93"));
    EXPECT_EQ(h.money(QStringLiteral("Totale")), money("423.33"));
    EXPECT_EQ(h.money(QStringLiteral("c_TotRit")), money("62"));
    EXPECT_EQ(h.text(QStringLiteral("Contropartita")), QStringLiteral("000002"));
    EXPECT_TRUE(doc->isNewDocument()) << "Conferma empties the window for the next document";

    // The due dates hold the total net of withholding.
    const db::Recordset due = c.query(
        QStringLiteral("SELECT SUM(r.Importo) AS importo FROM ScadRighe r INNER JOIN Scadenze s ON s.Esercizio = "
                       "r.Esercizio AND s.Numero = r.Numero WHERE s.Esercizio = ? AND s.NumRegMag = ?"),
        {Value(year), Value(numero)});
    // 423,33 − 62,00 = 361,33. Summing the instalments keeps the check valid however many of them
    // the payment terms produce.
    EXPECT_EQ(due.money(QStringLiteral("importo")), money("361.33")) << shown.join(QStringLiteral(" | ")).toStdString();

    // Reopened: the same rows and the same totals bar.
    forms::SetControlText(doc->control(QStringLiteral("txt(4)")), QString::number(numDoc));
    // Loads the document whose number stands in txt(4), so the number must be set first. The flag
    // checked next tells a loaded document from an empty window.
    doc->ShowData();
    EXPECT_FALSE(doc->isNewDocument());
    FlexGrid* g = doc->grid();
    // This price was never typed. Finding it in row 4 shows that the recomputed contribution was
    // saved with its row and that the rows came back in their order.
    EXPECT_EQ(g->TextMatrix(4, g->ColByName(QStringLiteral("prezzo"))), QStringLiteral("12,40"));
    EXPECT_EQ(g->TextMatrix(2, g->ColByName(QStringLiteral("articolo"))), QStringLiteral("CONT"));
    // The positions of the totals bar used here are 1 for the taxable, 3 for the total and 4 for
    // the withholding; a later test also reads 2 for the VAT.
    EXPECT_EQ(doc->totalValue(1)->text(), QStringLiteral("352,40"));
    EXPECT_EQ(doc->totalValue(3)->text(), QStringLiteral("423,33"));
    EXPECT_EQ(doc->totalValue(4)->text(), QStringLiteral("62,00"));

    // The stored-document calculation agrees to the cent.
    Money total;
    const documents::DocumentContext ctx{c, QStringLiteral("Administrator"), QString(), QStringLiteral("EUR"), year};
    // A return of 0 is what the test takes for success, and the total comes back through the last
    // argument. It works from the stored document, independently of what the editor shows.
    ASSERT_EQ(documents::RecalcDocTotals(ctx, year, numero, total), 0);
    EXPECT_EQ(total, money("423.33"));
    // Queried anew after the calculation, so a withholding changed by that run would show up here;
    // the recordset read earlier could not prove it.
    EXPECT_EQ(c.query(QStringLiteral("SELECT c_TotRit FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                      {Value(year), Value(numero)})
                  .money(QStringLiteral("c_TotRit")),
              money("62"));
}

// 3.000,00 less a discount of 33,333 %: the note stores 2.000,01 of taxable
// (2.440,01 in all). Opened again, the discount shows every decimal it was
// typed with, and Conferma with nothing changed keeps every figure.
TEST_P(FeeNoteSave, ADiscountKeepsItsDecimalsAndANoteConfirmedUnchangedKeepsItsFigures) {
    login();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    documents::frmDoc* doc = editor();
    ASSERT_NE(doc, nullptr);
    const long long numDoc = Value(doc->text(QStringLiteral("txt(4)"))).toInt();
    forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
    forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
    type(doc, 1, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", "1"},
                  {"prezzo", "3.000,00"}, {"sc1", "33,333"}, {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}});
    // Confirms without queuing an answer, since these rows hold no contribution to recompute. The
    // messages are returned just to explain a failed check.
    const auto confirm = [&] {
        const qsizetype before = prompter_.shown.size();
        doc->button(0)->click();
        QCoreApplication::processEvents();
        return prompter_.since(before).join(QStringLiteral(" | ")).toStdString();
    };
    db::Connection& c = *app().cnn;
    const int year = app().context().Esercizio;
    // Reads three header figures and two row figures as one text, so a single comparison covers
    // all five. The join gives one record because the note has one row. The format shows at least
    // two decimals and up to six, which keeps 33,333 whole. A note that was not saved gives an
    // empty text, which fails the comparison instead of reading a missing record.
    const auto figures = [&] {
        const db::Recordset h = c.query(
            QStringLiteral("SELECT h.Imponibile, h.Imposta, h.Totale, m.TotImp, m.sc1 FROM MovMagTestata h JOIN "
                           "MovimentiMagazzino m ON m.Esercizio = h.Esercizio AND m.Numero = h.Numero WHERE "
                           "h.Esercizio = ? AND h.TipoDoc = 'NOTA' AND h.NumDoc = ?"),
            {Value(year), Value(numDoc)});
        QStringList out;
        if (!h.isEmpty())
            for (int i = 0; i < 5; ++i) out << FormatAsText(h.value(i), QStringLiteral("0.00####"));
        return out.join(QLatin1Char('|')).toStdString();
    };
    // 3.000,00 × 0,66667 = 2.000,01, and 22 % of that is 440,0022, stored as 440,00. A discount
    // cut to 33,33 would give 2.000,10 instead, so these figures reveal a lost decimal.
    const std::string stored = "2000,01|440,00|2440,01|2000,01|33,333";
    const std::string first = confirm();
    EXPECT_EQ(figures(), stored) << first;

    forms::SetControlText(doc->control(QStringLiteral("txt(4)")), QString::number(numDoc));
    doc->ShowData();
    ASSERT_FALSE(doc->isNewDocument());
    FlexGrid* g = doc->grid();
    // The next Conferma saves from what the window holds, so a discount shown rounded here would
    // change the stored amounts without the user touching anything.
    EXPECT_EQ(g->TextMatrix(1, g->ColByName(QStringLiteral("sc1"))), QStringLiteral("33,333"));
    EXPECT_EQ(doc->totalValue(3)->text(), QStringLiteral("2.440,01"));
    const std::string again = confirm();
    // An emptied window shows that the second Conferma went through. Without this check, equal
    // figures could just mean that nothing had been saved again.
    EXPECT_TRUE(doc->isNewDocument()) << again;
    EXPECT_EQ(figures(), stored) << again;
}

// A code withholding 20 % on half the fee ("R20M"): by hand, fees 160 and
// 150 withhold 16,00 and 15,00; the header 31,00; the certificate 31,00 on
// 310,00, net 279,00; the due dates 423,33 − 31,00 = 392,33.
TEST_P(FeeNoteSave, ACodeSparingHalfTheFeeWithholdsOnTheSubjectHalfEverywhere) {
    login();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    documents::frmDoc* doc = editor();
    ASSERT_NE(doc, nullptr);
    const long long numDoc = Value(doc->text(QStringLiteral("txt(4)"))).toInt();
    // Same rows as the "R20" note, rate 20 included, so only the share of the fee subject to
    // withholding differs.
    const QStringList shown = typeAndConfirm(doc, "R20M");
    const QString trace = shown.join(QStringLiteral(" | "));

    db::Connection& c = *app().cnn;
    const int year = app().context().Esercizio;
    const db::Recordset h = c.query(QStringLiteral("SELECT Numero, Totale, c_TotImpRit, c_TotRit FROM MovMagTestata "
                                                   "WHERE Esercizio = ? AND TipoDoc = 'NOTA' AND NumDoc = ?"),
                                    {Value(year), Value(numDoc)});
    ASSERT_FALSE(h.isEmpty()) << trace.toStdString();
    const long long numero = h.integer(QStringLiteral("Numero"));
    EXPECT_EQ(h.money(QStringLiteral("Totale")), money("423.33"));
    // The header keeps the subject half, 310,00 / 2 = 155,00, and 20 % of it is the 31,00 checked
    // next. Total and VAT are the same as with the full withholding.
    EXPECT_EQ(h.money(QStringLiteral("c_TotImpRit")), money("155"));
    EXPECT_EQ(h.money(QStringLiteral("c_TotRit")), money("31"));
    // Ordered by row number so that the amounts line up with the rows as typed.
    db::Recordset rows = c.query(QStringLiteral("SELECT c_TotRit FROM MovimentiMagazzino WHERE Esercizio = ? AND "
                                                "Numero = ? ORDER BY NumRiga"),
                                 {Value(year), Value(numero)});
    // 160,00 / 2 × 20 % = 16,00 and 150,00 / 2 × 20 % = 15,00. The expense and the contribution
    // carry no withholding code and so withhold nothing.
    for (const char* expected : {"16", "15", "0", "0"}) {
        // Ends the test if fewer than four rows were stored, before a value is read past the last
        // one.
        ASSERT_FALSE(rows.eof());
        EXPECT_EQ(rows.money(QStringLiteral("c_TotRit")), money(expected));
        rows.moveNext();
    }
    const db::Recordset cert = c.query(QStringLiteral("SELECT c_TotImp, c_TotRit, cTotCorrisp FROM qry_Certificazioni "
                                                      "WHERE Esercizio = ? AND Numero = ?"),
                                       {Value(year), Value(numero)});
    ASSERT_FALSE(cert.isEmpty());
    // The certificate shows the whole fee of 310,00, not the 155,00 subject to withholding that
    // the header holds. Expense and contribution stay out of it, and the net is 310,00 − 31,00 =
    // 279,00.
    EXPECT_EQ(cert.money(QStringLiteral("c_TotImp")), money("310"));
    EXPECT_EQ(cert.money(QStringLiteral("c_TotRit")), money("31"));
    EXPECT_EQ(cert.money(QStringLiteral("cTotCorrisp")), money("279"));
    const db::Recordset due = c.query(
        QStringLiteral("SELECT SUM(r.Importo) AS importo FROM ScadRighe r INNER JOIN Scadenze s ON s.Esercizio = "
                       "r.Esercizio AND s.Numero = r.Numero WHERE s.Esercizio = ? AND s.NumRegMag = ?"),
        {Value(year), Value(numero)});
    EXPECT_EQ(due.money(QStringLiteral("importo")), money("392.33")) << trace.toStdString();

    // The stored-document calculation and the row calculation agree.
    Money total;
    const documents::DocumentContext ctx{c, QStringLiteral("Administrator"), QString(), QStringLiteral("EUR"), year};
    // Run after the checks on rows, certificate and due dates, so those judge what Conferma itself
    // stored and not what this calculation may write.
    ASSERT_EQ(documents::RecalcDocTotals(ctx, year, numero, total), 0);
    EXPECT_EQ(c.query(QStringLiteral("SELECT c_TotRit FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                      {Value(year), Value(numero)})
                  .money(QStringLiteral("c_TotRit")),
              money("31"));
}

// A causal of prices with VAT: the box is ticked and locked, the price is
// the gross, each VAT code's taxable comes out of its gross sum (three rows
// of 10,00 give 24,59, not three rounded 8,20), and the stored totals stay
// when the stored-document calculation runs again.
TEST_P(FeeNoteSave, PricesWithVatAreTakenApartOnceAndTheStoredTotalsStay) {
    login();
    db::Connection& c = *app().cnn;
    const int year = app().context().Esercizio;
    // Changes just the causal that the NOTA document type points to. It comes before the command
    // because the box is expected to be ticked and locked as soon as the editor opens.
    c.execute(QStringLiteral("UPDATE TabCauMagaz SET ValoreProp = 10 WHERE Codice = "
                             "(SELECT CodCauMag FROM TipiDoc WHERE Codice = 'NOTA')"));
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    documents::frmDoc* doc = editor();
    ASSERT_NE(doc, nullptr);
    auto* inclusive = qobject_cast<QCheckBox*>(doc->control(QStringLiteral("chkIVAInc")));
    ASSERT_NE(inclusive, nullptr);
    EXPECT_TRUE(inclusive->isChecked());
    EXPECT_FALSE(inclusive->isEnabled());
    FlexGrid* g = doc->grid();
    EXPECT_EQ(g->ColCaption(g->ColByName(QStringLiteral("prezzo"))), QStringLiteral("Prezzo IVA incl."));

    const long long numDoc = Value(doc->text(QStringLiteral("txt(4)"))).toInt();
    forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
    forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
    // A gross price that divides evenly, 122,00 / 1,22 = 100,00, so the row's own split into 100
    // and 22 can be checked without rounding.
    type(doc, 1, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"Qta", "1"}, {"prezzo", "122,00"},
                  {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}});
    // Three equal rows make the rounding visible: split one by one they give 3 × 8,20 = 24,60, and
    // the note's taxable would end at 124,60 instead of 124,59.
    for (int r = 2; r <= 4; ++r)
        type(doc, r, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"Qta", "1"}, {"prezzo", "10,00"},
                      {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}});
    const qsizetype shownBefore = prompter_.shown.size();
    doc->button(0)->click();
    QCoreApplication::processEvents();
    const QString shown = prompter_.since(shownBefore).join(QStringLiteral(" | "));

    // Runs the query again at each call, so the same header can be compared before and after the
    // stored-document calculation.
    const auto header = [&] {
        return c.query(QStringLiteral("SELECT ID, Numero, Imponibile, Imposta, Totale, flgIVAIncl FROM MovMagTestata "
                                      "WHERE Esercizio = ? AND TipoDoc = 'NOTA' AND NumDoc = ?"),
                       {Value(year), Value(numDoc)});
    };
    const db::Recordset h = header();
    ASSERT_FALSE(h.isEmpty()) << shown.toStdString();
    EXPECT_TRUE(h.boolean(QStringLiteral("flgIVAIncl")));
    // By hand: gross 152,00 at 22 % -> taxable 152 / 1,22 = 124,59, VAT 27,41.
    EXPECT_EQ(h.money(QStringLiteral("Imponibile")), money("124.59"));
    EXPECT_EQ(h.money(QStringLiteral("Imposta")), money("27.41"));
    EXPECT_EQ(h.money(QStringLiteral("Totale")), money("152"));
    const long long numero = h.integer(QStringLiteral("Numero"));
    db::Recordset first = c.query(QStringLiteral("SELECT TotImp, TotIVA, TotRiga FROM MovimentiMagazzino "
                                                 "WHERE Esercizio = ? AND Numero = ? AND NumRiga = 1"),
                                  {Value(year), Value(numero)});
    EXPECT_EQ(first.money(QStringLiteral("TotImp")), money("100"));
    EXPECT_EQ(first.money(QStringLiteral("TotIVA")), money("22"));
    EXPECT_EQ(first.money(QStringLiteral("TotRiga")), money("122"));
    // Lists the VAT summary as "code|taxable|VAT" texts. These records hang on the header's ID,
    // not on its Numero, and ordering by code makes two readings comparable.
    const auto vatRows = [&] {
        QStringList rows;
        for (db::Recordset r = c.query(QStringLiteral("SELECT Codice, dbl1, Dbl2 FROM MovMagExt WHERE IDRec = ? AND "
                                                      "Tipo = 'IVA' ORDER BY Codice"),
                                       {h.value(QStringLiteral("ID"))});
             !r.eof(); r.moveNext())
            rows << r.text(QStringLiteral("Codice")) + QLatin1Char('|') + r.value(1).toText() + QLatin1Char('|') +
                        r.value(2).toText();
        return rows;
    };
    const QStringList vat = vatRows();
    // All four rows share code 22, so they must come together in one summary record.
    ASSERT_EQ(vat.size(), 1);
    // The expected text goes through the same Value conversion as the amounts read, so the
    // comparison does not depend on how amounts are written as text.
    EXPECT_EQ(vat, QStringList{QStringLiteral("22|") + Value(money("124.59")).toText() + QLatin1Char('|') +
                               Value(money("27.41")).toText()});

    Money total;
    const documents::DocumentContext ctx{c, QStringLiteral("Administrator"), QString(), QStringLiteral("EUR"), year};
    // Were the VAT taken out a second time, the taxable would fall to 124,59 / 1,22 = 102,12. The
    // header and the VAT summary are therefore both read again below.
    ASSERT_EQ(documents::RecalcDocTotals(ctx, year, numero, total), 0);
    EXPECT_EQ(total, money("152"));
    const db::Recordset again = header();
    EXPECT_EQ(again.money(QStringLiteral("Imponibile")), money("124.59"));
    EXPECT_EQ(again.money(QStringLiteral("Imposta")), money("27.41"));
    EXPECT_EQ(vatRows(), vat);

    // Reopened alike, with the box ticked; a causal of net prices clears it again.
    forms::SetControlText(doc->control(QStringLiteral("txt(4)")), QString::number(numDoc));
    doc->ShowData();
    ASSERT_FALSE(doc->isNewDocument());
    EXPECT_TRUE(inclusive->isChecked());
    EXPECT_EQ(doc->totalValue(1)->text(), QStringLiteral("124,59"));
    EXPECT_EQ(doc->totalValue(2)->text(), QStringLiteral("27,41"));
    EXPECT_EQ(doc->totalValue(3)->text(), QStringLiteral("152,00"));
    EXPECT_EQ(doc->totalValue(0)->text(), QStringLiteral("4"));
    EXPECT_EQ(doc->text(QStringLiteral("pnlTotQta")), QStringLiteral("4"));
    // Resets every causal, with no condition. The open editor is expected to follow once Clear
    // starts a new document, which is why the box and the caption are checked after that call.
    c.execute(QStringLiteral("UPDATE TabCauMagaz SET ValoreProp = 0"));
    doc->Clear(0);
    EXPECT_FALSE(inclusive->isChecked());
    EXPECT_TRUE(inclusive->isEnabled());
    EXPECT_EQ(g->ColCaption(g->ColByName(QStringLiteral("prezzo"))), QStringLiteral("Prezzo"));
}

// Actions that end without changing anything leave the editor as typed: a
// renumbering cancelled, a lock or renumbering of a document not yet saved.
TEST_P(FeeNoteSave, ActionsThatChangeNothingKeepWhatTheEditorShows) {
    login();
    db::Connection& c = *app().cnn;
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    documents::frmDoc* doc = editor();
    ASSERT_NE(doc, nullptr);
    // Counts the records of the LOG table. The first count is taken with the editor already open,
    // so whatever opening it may log does not disturb the comparison.
    const auto logRows = [&] { return c.query(QStringLiteral("SELECT COUNT(*) AS n FROM LOG")).integer(QStringLiteral("n")); };
    const long long logBefore = logRows();
    // A typed text that exists nowhere but in the window: clearing or reloading the editor would
    // lose it, so finding it again proves the editor was left alone.
    forms::SetControlText(doc->control(QStringLiteral("txt(26)")), QStringLiteral("Incarico 12"));
    for (const char* key : {"vendite\\doccambianumero", "vendite\\docbloccadettaglio", "vendite\\docsbloccadettaglio"}) {
        SCOPED_TRACE(key);
        const qsizetype before = prompter_.shown.size();
        doc->ExecAzione(QString::fromLatin1(key));
        QCoreApplication::processEvents();
        // Comparing the whole list also rules out a second message or question after the refusal.
        EXPECT_EQ(prompter_.since(before),
                  QStringList{QStringLiteral("Per eseguire questa azione è necessario che il documento venga prima salvato!")});
        EXPECT_TRUE(doc->isNewDocument());
        EXPECT_EQ(doc->text(QStringLiteral("txt(26)")), QStringLiteral("Incarico 12"));
    }
    EXPECT_EQ(logRows(), logBefore);

    // A stored document: the new number asked and cancelled.
    forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
    forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
    const long long numDoc = Value(doc->text(QStringLiteral("txt(4)"))).toInt();
    type(doc, 1, {{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"Qta", "1"}, {"prezzo", "80,00"},
                  {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}});
    doc->button(0)->click();
    QCoreApplication::processEvents();
    forms::SetControlText(doc->control(QStringLiteral("txt(4)")), QString::number(numDoc));
    doc->ShowData();
    ASSERT_FALSE(doc->isNewDocument());
    // Typed after loading and not saved, and different from the earlier text, so a reload from the
    // database would show.
    forms::SetControlText(doc->control(QStringLiteral("txt(26)")), QStringLiteral("Incarico 13"));
    ScriptedInputBox inputs;
    // An empty answer stands for the user cancelling the box. It must be queued before the action
    // asks for the new number.
    inputs.answer(std::nullopt);
    doc->ExecAzione(QStringLiteral("vendite\\doccambianumero"));
    QCoreApplication::processEvents();
    // No answer left over means the box was really asked. Otherwise the checks below would also
    // pass if the action had stopped before reaching it.
    EXPECT_EQ(inputs.pending(), 0);
    EXPECT_FALSE(doc->isNewDocument());
    EXPECT_EQ(doc->text(QStringLiteral("txt(26)")), QStringLiteral("Incarico 13"));
}

// Tests written with TEST_P do not run until their suite is instantiated with parameters, so every
// test above depends on this line.
VELMARP_ON_BOTH_ENGINES(FeeNoteSave);

}  // namespace
}  // namespace velmarp::test
