// The C.P.A. and VAT code replacements ("zaru\updcpa", "zaru\updiva") on
// the professional demonstration company's pro-forma notes, through the
// dispatcher and the windows' "Conferma": a note billed or collected in
// part keeps what it was billed at and is listed in the log, and its invoice
// exports the fund it billed.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "DemoCollections.h"
#include "forms/ControlValue.h"
#include "windows/frmLogView.h"
#include "windows/frmUtilCPA.h"
#include "windows/frmUtilIva.h"

namespace velmarp::test {
namespace {

class CodeReplacementsOnNotes : public DemoCollections {
protected:
    void SetUp() override {
        DemoCollections::SetUp();
        company().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('23', 'IVA 23%', ?)",
                          {Value(Decimal8::fromInt(23))});
    }
    void TearDown() override {
        closeLogs();
        DemoCollections::TearDown();
    }
    void closeLogs() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<registries::frmLogView*>(top)) top->close();
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (qobject_cast<registries::frmLogView*>(sub->widget())) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The note's registration number from its due-date row.
    long long noteOf(long long scadenza) {
        return company()
            .query("SELECT NumRegMag FROM Scadenze WHERE IDRec = ?", {Value(scadenza)})
            .integer("NumRegMag");
    }
    // What the note asks: its total less its withholding.
    QString asked(long long numero) {
        const db::Recordset h = company().query(
            "SELECT c_Totale, c_TotRit FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?", {Value(numero)});
        return (h.money("c_Totale") - h.money("c_TotRit")).toItalian(2, false);
    }
    QStringList rows(long long numero) {
        QStringList out;
        company().forEachRow("SELECT Articolo, CodIVA, TotImp FROM MovimentiMagazzino WHERE Esercizio = 1 AND "
                             "Numero = ? ORDER BY NumRiga",
                             {Value(numero)}, [&](const db::RowView& r) {
                                 out << r.value(0).toText() + "|" + r.value(1).toText() + "|" + r.value(2).toText();
                                 return true;
                             });
        return out;
    }
    template <typename Form>
    Form* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key));
        return child<Form>();
    }
    void confirm(QWidget* form) {
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Ok};
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Conferma")) b->click();
        QCoreApplication::processEvents();
    }
    // C.P.A. from the demonstration's "CPA" to a new code at `percent`; answers the log shown.
    QString replaceCpa(const char* code, const char* percent) {
        auto* form = open<registries::frmUtilCPA>("zaru\\updcpa");
        if (!form) return {};
        forms::SetControlText(form->control("txt(1)"), code);
        forms::SetControlText(form->control("txt(3)"), percent);
        confirm(form);
        return shownLog();
    }
    // VAT code 22 replaced by 23 on the open pro-forma notes only; answers the log shown.
    QString replaceVatOnNotes() {
        auto* form = open<registries::frmUtilIva>("zaru\\updiva");
        if (!form) return {};
        forms::SetControlText(form->control("txt(0)"), "22");
        forms::SetControlText(form->control("txt(1)"), "23");
        for (int i = 0; i < 3; ++i) form->box(i)->setChecked(false);
        confirm(form);
        return shownLog();
    }
    QString shownLog() {
        QString text;
        if (auto* view = child<registries::frmLogView>()) text = view->text()->toPlainText();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* view = qobject_cast<registries::frmLogView*>(top)) text = view->text()->toPlainText();
        closeLogs();
        return text;
    }
    // What the note's schedule still asks: its instalments not settled, less what they hold paid.
    QString scheduleAsks(long long numero) {
        return company()
            .query("SELECT CAST(COALESCE(SUM(r.c_Importo - r.c_Pagato), 0) AS BIGINT) AS Aperto FROM ScadRighe r JOIN "
                   "Scadenze s "
                   "ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero WHERE s.Esercizio = 1 AND s.NumRegMag = ? "
                   "AND r.flg1 = ?",
                   {Value(numero), Value(false)})
            .money("Aperto")
            .toItalian(2, false);
    }
    long long dueDateRow(long long numero) {
        return company()
            .query("SELECT IDRec FROM Scadenze WHERE Esercizio = 1 AND NumRegMag = ?", {Value(numero)})
            .integer("IDRec");
    }
    QString noteNumber(long long numero) {
        return company()
            .query("SELECT NumDoc FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?", {Value(numero)})
            .value(0)
            .toText();
    }
};

QByteArray FundBlock(const QByteArray& file) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<DatiCassaPrevidenziale>.*</DatiCassaPrevidenziale>"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(QString::fromUtf8(file));
    return m.hasMatch() ? m.captured(0).toUtf8() : QByteArray();
}

// CONS 1.000,00 withholding 20 % with its C.P.A. at 4 % asks 1.068,80: the
// C.P.A. at 5 % makes it 1.081,00 (1.050,00 + VAT 231,00 − 200,00), VAT 23 %
// then 1.091,50 (+ 241,50). The same note with 300,00 collected with its
// invoice keeps its rows at 4 % and 22 % and is listed in the C.P.A. log.
TEST_P(CodeReplacementsOnNotes, ANoteIsReworkedAndABilledOneIsLeftAndListed) {
    const long long open = noteOf(proforma({{"CONS", "Consulenza", "1", "1000"}}));
    const long long billedScadenza = proforma({{"CONS", "Consulenza", "1", "1000"}});
    const long long billed = noteOf(billedScadenza);
    ASSERT_NE(collectWithInvoice(billedScadenza, "300"), 0);
    const QStringList billedRows = rows(billed);
    ASSERT_EQ(asked(open), "1068,80");

    const QString cpaLog = replaceCpa("CPA5", "5");
    EXPECT_EQ(asked(open), "1081,00");
    EXPECT_TRUE(cpaLog.contains("   Non aggiornato (già fatturato o incassato in parte: da aggiornare a mano) "
                                "documento PROF " +
                                noteNumber(billed) + " del 01/04/2026"))
        << cpaLog.toStdString();
    EXPECT_EQ(rows(billed), billedRows);

    // The billed note is no longer new: the VAT replacement leaves it as it always did.
    replaceVatOnNotes();
    EXPECT_EQ(asked(open), "1091,50");
    EXPECT_EQ(rows(billed), billedRows);

    // Its rest, collected with its invoice, is billed at the 4 % and 22 % it
    // was made at: the invoices bill its C.P.A. row's 40,00 in all, the
    // balance asks what is left of 1.068,80 and exports its fund at 4 %.
    const long long balance = collectWithInvoice(billedScadenza, nullptr);
    ASSERT_NE(balance, 0);
    const db::Recordset cpa = company().query(
        "SELECT CAST(SUM(b.c_TotImp) AS BIGINT) AS Fatturato FROM MovimentiMagazzino b JOIN MovimentiMagazzino n ON "
        "n.Esercizio = b.RifEsercizio AND n.Numero = b.RifNumero AND n.NumRiga = b.RifNumRiga WHERE n.Esercizio = 1 "
        "AND n.Numero = ? AND n.Articolo = 'CPA' AND b.Numero <> n.Numero",
        {Value(billed)});
    EXPECT_EQ(cpa.money("Fatturato").toItalian(2, false), "40,00");
    const db::Recordset h =
        company().query("SELECT c_Totale, c_TotRit FROM MovMagTestata WHERE ID = ?", {Value(balance)});
    EXPECT_EQ((h.money("c_Totale") - h.money("c_TotRit")).toItalian(2, false), "768,80");
    const QByteArray file = exported(balance);
    EXPECT_TRUE(FundBlock(file).contains("<AlCassa>4.00</AlCassa>")) << file.toStdString();
}

// A note at state 0 whose money came in part is left by the VAT replacement too, and listed.
TEST_P(CodeReplacementsOnNotes, TheVatReplacementListsANewNoteCollectedInPart) {
    const long long scadenza = proforma({{"CONS", "Consulenza", "1", "1000"}});
    const long long numero = noteOf(scadenza);
    company().execute("UPDATE ScadRighe SET c_Pagato = ?, Pagato = ? WHERE Esercizio = 1 AND Numero IN (SELECT "
                      "Numero FROM Scadenze WHERE IDRec = ?)",
                      {Value(Money::fromInt(100)), Value(Money::fromInt(100)), Value(scadenza)});
    const QStringList before = rows(numero);
    const QString log = replaceVatOnNotes();
    EXPECT_EQ(rows(numero), before);
    EXPECT_TRUE(log.contains("   Non aggiornato (già fatturato o incassato in parte: da aggiornare a mano) documento "
                             "PROF " +
                             noteNumber(numero) + " del 01/04/2026"))
        << log.toStdString();
}

// A note whose due dates hold work a rebuild would lose (an instalment
// changed by hand, a bank receipt issued or in a presentation) is left by
// both replacements, its rows and schedule as they were, and listed.
TEST_P(CodeReplacementsOnNotes, ANoteWhoseDueDatesHoldWorkOfTheirOwnIsLeftAndListed) {
    const struct Case {
        const char* name;
        const char* change;
        Value value;
        const char* cpa;  // the C.P.A. code the replacement makes
    } cases[] = {
        {"an instalment changed by hand", "Flg2 = ?", Value(true), "CPA5"},
        {"a bank receipt issued", "DataEmissione = ?", Value(QDateTime(QDate(2026, 4, 10), QTime(0, 0))), "CPA6"},
        {"a bank receipt in a presentation", "DistNumero = ?", Value(7), "CPA7"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long scadenza = proforma({{"CONS", "Consulenza", "1", "1000"}});
        const long long numero = noteOf(scadenza);
        company().execute(QStringLiteral("UPDATE ScadRighe SET %1 WHERE Esercizio = 1 AND Numero IN (SELECT Numero "
                                         "FROM Scadenze WHERE IDRec = ?)")
                              .arg(QLatin1String(k.change)),
                          {k.value, Value(scadenza)});
        const QStringList before = rows(numero);
        const QString asked = scheduleAsks(numero);
        const QString listed = "   Non aggiornato (scadenze modificate a mano o Ri.Ba. emesse o in distinta: da "
                               "aggiornare a mano) documento PROF " +
                               noteNumber(numero) + " del 01/04/2026";
        const QString cpaLog = replaceCpa(k.cpa, "5");
        EXPECT_TRUE(cpaLog.contains(listed)) << cpaLog.toStdString();
        const QString vatLog = replaceVatOnNotes();
        EXPECT_TRUE(vatLog.contains(listed)) << vatLog.toStdString();
        EXPECT_EQ(rows(numero), before);
        EXPECT_EQ(scheduleAsks(numero), asked);
    }
}

// The invoice made at a collection bills the fund: exported again after the
// C.P.A. service became a fee, it writes the same fund block.
TEST_P(CodeReplacementsOnNotes, AnInvoiceExportedAgainAfterTheCpaReplacementKeepsItsFund) {
    const long long invoice = collectWithInvoice(proforma({{"CONS", "Consulenza", "1", "1000"}}), "300");
    ASSERT_NE(invoice, 0);
    const QByteArray before = FundBlock(exported(invoice));
    ASSERT_FALSE(before.isEmpty());
    replaceCpa("CPA5", "5");
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    const QByteArray after = exported(invoice);
    EXPECT_EQ(FundBlock(after), before) << after.toStdString();
}

// CONS 1.000,00 withholding 20 % with its C.P.A. at 4 % asks 1.068,80 in one
// instalment: after C.P.A. 5 % (1.050,00 + VAT 231,00 − 200,00 = 1.081,00)
// and VAT 23 % (+ 241,50 = 1.091,50) its schedule asks what the note asks, so
// collecting the schedule whole with its invoice bills 1.091,50 and leaves the
// note collected, nothing open.
TEST_P(CodeReplacementsOnNotes, AReplacementRebuildsTheDueDatesOfTheNotesItRewrites) {
    const long long numero = noteOf(proforma({{"CONS", "Consulenza", "1", "1000"}}));
    ASSERT_EQ(scheduleAsks(numero), "1068,80");
    replaceCpa("CPA5", "5");
    EXPECT_EQ(scheduleAsks(numero), "1081,00");
    replaceVatOnNotes();
    EXPECT_EQ(scheduleAsks(numero), "1091,50");

    const long long invoice = collectWithInvoice(dueDateRow(numero), nullptr);
    ASSERT_NE(invoice, 0);
    const db::Recordset billed =
        company().query("SELECT c_Totale, c_TotRit FROM MovMagTestata WHERE ID = ?", {Value(invoice)});
    EXPECT_EQ((billed.money("c_Totale") - billed.money("c_TotRit")).toItalian(2, false), "1091,50");
    EXPECT_EQ(company().query("SELECT Stato FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?", {Value(numero)})
                  .integer("Stato"),
              10);
    EXPECT_EQ(scheduleAsks(numero), "0,00");
}

// A note without payment terms, which the editor saves without due dates, is
// rewritten with the others and still has none: only due dates that cannot
// be made again stop a replacement.
TEST_P(CodeReplacementsOnNotes, ANoteWithoutTermsIsRewrittenAndKeepsNoSchedule) {
    const long long withTerms = noteOf(proforma({{"CONS", "Consulenza", "1", "1000"}}));
    const long long scadenza = proforma({{"CONS", "Consulenza", "1", "1000"}});
    const long long withoutTerms = noteOf(scadenza);
    company().execute("UPDATE MovMagTestata SET CodPag = NULL WHERE Esercizio = 1 AND Numero = ?", {Value(withoutTerms)});
    company().execute("DELETE FROM ScadRighe WHERE Esercizio = 1 AND Numero IN (SELECT Numero FROM Scadenze WHERE "
                      "IDRec = ?)",
                      {Value(scadenza)});
    company().execute("DELETE FROM Scadenze WHERE IDRec = ?", {Value(scadenza)});

    replaceCpa("CPA5", "5");
    replaceVatOnNotes();
    EXPECT_EQ(asked(withTerms), "1091,50");
    EXPECT_EQ(asked(withoutTerms), "1091,50");
    EXPECT_EQ(scheduleAsks(withTerms), "1091,50");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Scadenze WHERE NumRegMag = %1").arg(withoutTerms)), 0);
}

// A note whose due dates cannot be made again (its payment terms gone) stops
// the replacement: nothing is written, the catalogue included, and the
// profile is told why.
TEST_P(CodeReplacementsOnNotes, AReplacementThatCannotRebuildADueDateWritesNothing) {
    const long long numero = noteOf(proforma({{"CONS", "Consulenza", "1", "1000"}}));
    company().execute("UPDATE MovMagTestata SET CodPag = 'XX' WHERE Esercizio = 1 AND Numero = ?", {Value(numero)});
    const QStringList before = rows(numero);
    const qsizetype shown = prompter_.shown.size();
    replaceCpa("CPA5", "5");
    EXPECT_TRUE(prompter_.since(shown).join("\n").contains("condizioni di pagamento non trovate"))
        << prompter_.since(shown).join(" | ").toStdString();
    EXPECT_EQ(rows(numero), before);
    EXPECT_EQ(scheduleAsks(numero), "1068,80");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Articoli WHERE CodArt = 'CPA5'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Articoli WHERE CodArt = 'CPA' AND TipoZaru = 2"), 1);
}

VELMARP_ON_BOTH_ENGINES(CodeReplacementsOnNotes);

}  // namespace
}  // namespace velmarp::test
