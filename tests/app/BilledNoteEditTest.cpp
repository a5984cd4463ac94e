// A pro-forma note part of which an invoice made at its collection bills,
// and that invoice, changed in the editor their keys open: the rows the
// invoice names keep their numbers, the note keeps what is billed of its
// rows, no row of the note drops below what is billed of it or goes while
// billed (an issued invoice is reduced only by a credit note), and no
// invoice bills a row of the note beyond what the row leaves. A collection
// on a note billed beyond its rows makes no invoice asking less than nothing.

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include "DemoCollections.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "grid/FlexGrid.h"

namespace velmarp::test {
namespace {

// A row of the note as stored, and what the invoices naming it bill of it.
struct NoteRow {
    QString article, description;
    Money taxable, processed, billed;
    QStringList billedAs;  // the articles of the invoices' rows naming it
};

class BilledNoteEdit : public DemoCollections {
protected:
    // The demonstration note: CONS 2 x 80,00, DICH 400,00, C.P.A. 22,40, SPESE 32,50; 631,03 to pay.
    long long demonstrationNote() {
        const long long scadenza = proforma({{"CONS", "Consulenza", "2", "80"}, {"DICH", "Dichiarazione", "1", "400"}},
                                            {{"SPESE", "Spese anticipate", "32.50"}});
        numero_ = company()
                      .query(QStringLiteral("SELECT NumRegMag FROM Scadenze WHERE IDRec = ?"), {Value(scadenza)})
                      .integer("NumRegMag");
        return scadenza;
    }

    // `amount` of the note of due-date row `scadenza` collected from the
    // client's account with its invoice; answers the invoice's ID.
    long long collectWithItsInvoice(long long scadenza, const char* amount) {
        services::frmServizi* account = openAccount(QStringLiteral("000003"));
        if (!account) return 0;
        const long long invoice = collectFromAccount(*account, scadenza, QString::fromLatin1(amount));
        account->parentWidget()->close();
        return invoice;
    }

    // The payment on the note's instalments cancelled from the schedule view ("-SALDO").
    void cancelPayment(long long scadenza) {
        const db::Recordset paid = company().query(
            QStringLiteral("SELECT r.IDRec FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio AND "
                           "s.Numero = r.Numero WHERE s.IDRec = ? AND r.c_Pagato <> 0 ORDER BY r.IDRec DESC"),
            {Value(scadenza)});
        ASSERT_FALSE(paid.isEmpty());
        ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("contab\\scadview")));
        collections::frmScadView* w = collections::OpenScheduleViewWindow();
        ASSERT_TRUE(w);
        prompter_.answers = {PromptAnswer::Yes};
        w->RunPopupKey(QStringLiteral("contab\\scadenzeexec\\-SALDO\\%1").arg(paid.integer("IDRec")));
        w->close();
    }

    // The note's rows by NumRiga, with what the other documents' rows naming each bill of it.
    std::map<long long, NoteRow> noteRows() {
        std::map<long long, NoteRow> rows;
        company().forEachRow(QStringLiteral("SELECT NumRiga, Articolo, Descrizione, c_TotImp, ImpEvaso FROM "
                                            "MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ?"),
                             {Value(numero_)}, [&](const db::RowView& v) {
                                 NoteRow& r = rows[v.value(0).toInt()];
                                 r.article = v.value(1).toText();
                                 r.description = v.value(2).toText();
                                 r.taxable = db::MoneyOf(v.value(3));
                                 r.processed = db::MoneyOf(v.value(4));
                                 return true;
                             });
        company().forEachRow(QStringLiteral("SELECT RifNumRiga, Articolo, c_TotImp FROM MovimentiMagazzino WHERE "
                                            "RifEsercizio = 1 AND RifNumero = ? AND RifNumRiga <> 0 AND Numero <> ? "
                                            "ORDER BY Numero, NumRiga"),
                             {Value(numero_), Value(numero_)}, [&](const db::RowView& v) {
                                 NoteRow& r = rows[v.value(0).toInt()];
                                 r.billed += db::MoneyOf(v.value(2));
                                 r.billedAs << v.value(1).toText();
                                 return true;
                             });
        return rows;
    }

    // Each row of the note: its number, article, taxable, processed amount and state.
    QStringList stored() {
        QStringList rows;
        company().forEachRow(QStringLiteral("SELECT NumRiga, Articolo, c_TotImp, ImpEvaso, Stato FROM "
                                            "MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? ORDER BY NumRiga"),
                             {Value(numero_)}, [&](const db::RowView& v) {
                                 QStringList f;
                                 for (int i = 0; i < 5; ++i) f << v.value(i).toText();
                                 rows << f.join('|');
                                 return true;
                             });
        return rows;
    }

    long long noteId() {
        return company()
            .query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"), {Value(numero_)})
            .integer("ID");
    }

    // The grid row naming row `numRiga` of the note.
    static int rowNaming(documents::frmDoc& doc, long long numRiga) {
        FlexGrid* g = doc.grid();
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, g->ColByName(QStringLiteral("RifNumRiga"))) == QString::number(numRiga) &&
                !g->TextMatrix(r, g->ColByName(QStringLiteral("descrizione"))).contains(QStringLiteral("Acconti")))
                return r;
        return -1;
    }

    // A CONS fee of 50,00 at 22 %, 20 % withheld, typed into a row inserted on top of the editor's grid.
    static void insertFeeOnTop(documents::frmDoc& doc, const char* description) {
        doc.grid()->InsertRow(1);
        typeInto(doc, 1, {{"articolo", "CONS"}, {"descrizione", description}, {"UM", "NR"}, {"Qta", "1"},
                          {"prezzo", "50,00"}, {"codiva", "22"}, {"%iva", "22"}, {"codrit", "R20"}, {"aliqrit", "20"},
                          {"TipoZaru", "0"}});
    }

    long long numero_ = 0;  // the note's registration number
};

// 100,00 of the note collected with its invoice, the payment cancelled: the
// note is open to the editor again, its rows billed in part. A row lowered
// below what the invoice bills of it, or deleted, is refused, naming the
// invoice and the amount to credit; the note stays as it was.
TEST_P(BilledNoteEdit, ARowBilledIsNeitherLoweredBelowItsBillingNorDeleted) {
    const long long scadenza = demonstrationNote();
    const long long invoice = collectWithItsInvoice(scadenza, "100,00");
    ASSERT_NE(invoice, 0);
    cancelPayment(scadenza);
    const std::map<long long, NoteRow> rows = noteRows();
    const NoteRow& fee = rows.at(1);
    ASSERT_EQ(fee.article, QStringLiteral("CONS"));
    ASSERT_GT(fee.billed, *Money::parse("20")) << "the advance bills less of the fee than the case lowers it to";
    const db::Recordset h = company().query(
        QStringLiteral("SELECT SerieDoc, NumDoc FROM MovMagTestata WHERE ID = ?"), {Value(invoice)});
    const QString billedBy = QStringLiteral("è fatturata per %1 da FATT N° %2%3 del 04/05/2026")
                                 .arg(fee.billed.toItalian(2), h.text("SerieDoc"))
                                 .arg(h.integer("NumDoc"));
    const QStringList before = stored();

    const struct Case {
        const char* name;
        std::function<void(documents::frmDoc&)> edit;
        QString refusal;
    } cases[] = {
        {"the fee lowered from 80,00 to 10,00", [](documents::frmDoc& doc) { typeInto(doc, 1, {{"prezzo", "10,00"}}); },
         QStringLiteral("non può scendere a 20,00. Una fattura emessa si riduce solo con una nota di credito: "
                        "emettere una nota di credito di %1.")
             .arg((fee.billed - *Money::parse("20")).toItalian(2))},
        {"the fee deleted", [](documents::frmDoc& doc) { doc.grid()->DeleteRow(1); },
         QStringLiteral("non può essere eliminata. Una fattura emessa si riduce solo con una nota di credito: "
                        "emettere una nota di credito di %1.")
             .arg(fee.billed.toItalian(2))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        documents::frmDoc* doc = openDocument(noteId());
        ASSERT_NE(doc, nullptr);
        k.edit(*doc);
        const QString shown = confirmDocument(*doc).join('\n');
        EXPECT_TRUE(shown.contains(QStringLiteral("La riga 1 (CONS Consulenza) ") + billedBy) &&
                    shown.contains(k.refusal))
            << shown.toStdString();
        EXPECT_FALSE(doc->isNewDocument()) << "the note was saved";
        EXPECT_EQ(stored(), before);
        leaveDocument(*doc);
    }
}

// A row inserted on top of the note and a fee raised: the rows keep their
// numbers (the new one takes the next), so the invoice's rows still name
// the rows they bill, and the note keeps as processed what is billed of
// each. The rest collected with its invoice then bills every row exactly.
TEST_P(BilledNoteEdit, ARowInsertedAboveLeavesTheInvoiceNamingTheRowsItBills) {
    const long long scadenza = demonstrationNote();
    ASSERT_NE(collectWithItsInvoice(scadenza, "100,00"), 0);
    cancelPayment(scadenza);
    documents::frmDoc* doc = openDocument(noteId());
    ASSERT_NE(doc, nullptr);
    insertFeeOnTop(*doc, "Consulenza aggiunta");
    typeInto(*doc, 3, {{"prezzo", "450,00"}});
    const QString shown = confirmDocument(*doc).join('\n');
    ASSERT_TRUE(doc->isNewDocument()) << "the note was not saved: " << shown.toStdString();
    leaveDocument(*doc);

    std::map<long long, NoteRow> rows = noteRows();
    QStringList numbered;
    for (const auto& [numRiga, r] : rows) numbered << QStringLiteral("%1 %2").arg(numRiga).arg(r.description);
    EXPECT_EQ(numbered, QStringList({"1 Consulenza", "2 Dichiarazione", "3 Contributo previdenziale C.P.A. 4%",
                                     "4 Spese anticipate", "5 Consulenza aggiunta"}));
    EXPECT_EQ(rows.at(2).taxable, *Money::parse("450"));
    for (const auto& [numRiga, r] : rows) {
        for (const QString& article : r.billedAs)
            EXPECT_EQ(article, r.article) << "the invoice's row naming row " << numRiga << " bills another row";
        EXPECT_EQ(r.processed, r.billed) << "row " << numRiga << " keeps another figure than what is billed of it";
    }
    EXPECT_NE(rows.at(1).billed, Money());

    // The rest, with its invoice, on the due dates the save made again: every
    // row billed exactly once in all, nothing asked below nothing.
    const long long dueDates = company()
                                   .query(QStringLiteral("SELECT IDRec FROM Scadenze WHERE Esercizio = 1 AND "
                                                         "NumRegMag = ?"),
                                          {Value(numero_)})
                                   .integer("IDRec");
    const long long rest = collectWithItsInvoice(dueDates, "");
    ASSERT_NE(rest, 0) << prompter_.shown.join('\n').toStdString();
    const db::Recordset asked = company().query(
        QStringLiteral("SELECT c_Totale, c_TotRit FROM MovMagTestata WHERE ID = ?"), {Value(rest)});
    EXPECT_GT(asked.money("c_Totale") - asked.money("c_TotRit"), Money());
    rows = noteRows();
    for (const auto& [numRiga, r] : rows) EXPECT_EQ(r.billed, r.taxable) << "row " << numRiga;
}

// 100,00 of the note collected with its invoice, the payment cancelled, and
// a CONS service of 50,00 imported into the note with "Importa servizi": the
// contribution row worked out again is 4 % of 160,00 + 400,00 + 50,00 =
// 24,40, keeps its number and what the invoice bills of it, and the note is
// saved with nothing to credit.
TEST_P(BilledNoteEdit, ServicesImportedKeepTheContributionRowAndWhatIsBilledOfIt) {
    const long long scadenza = demonstrationNote();
    ASSERT_NE(collectWithItsInvoice(scadenza, "100,00"), 0);
    cancelPayment(scadenza);
    const NoteRow contribution = noteRows().at(3);
    ASSERT_EQ(contribution.article, QStringLiteral("CPA"));
    ASSERT_NE(contribution.billed, Money());
    company().execute(QStringLiteral("UPDATE Servizi SET Sospeso = ? WHERE Tipo = 'C' AND Codice = '000003'"),
                      {Value(true)});
    company().execute(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, "
                                     "Aliquota, Stato, Sospeso, TipoZaru) VALUES ('C', '000003', ?, 'CONS', "
                                     "'Consulenza importata', 'NR', ?, ?, '22', ?, 0, ?, 0)"),
                      {Value(QDate(2026, 4, 20)), Value(Decimal8::fromInt(1)), Value(Decimal8::fromInt(50)),
                       Value(Decimal8::fromInt(22)), Value(false)});
    documents::frmDoc* doc = openDocument(noteId());
    ASSERT_NE(doc, nullptr);
    QTimer::singleShot(0, [&] {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* picker = qobject_cast<services::frmServizi*>(sub->widget()); picker && picker->mode() == 1)
                picker->button(QStringLiteral("cmd(5)"))->click();
    });
    doc->ExecAzione(QStringLiteral("doc\\impservizi"));
    const QString shown = confirmDocument(*doc).join('\n');
    EXPECT_TRUE(doc->isNewDocument()) << "the note was not saved: " << shown.toStdString();
    leaveDocument(*doc);
    const std::map<long long, NoteRow> rows = noteRows();
    const NoteRow& recomputed = rows.at(3);
    EXPECT_EQ(recomputed.article, QStringLiteral("CPA"));
    EXPECT_EQ(recomputed.taxable, *Money::parse("24.40"));
    EXPECT_EQ(recomputed.billed, contribution.billed);
    EXPECT_EQ(recomputed.processed, contribution.billed);
    EXPECT_EQ(rows.at(5).description, QStringLiteral("Consulenza importata"));
}

// A row inserted on top of the note billed in part takes the next number,
// the invoice naming the others, yet stays on top wherever the note is read:
// in the editor opened again, in the note's print, and in the print and the
// e-invoice of the invoice of the rest collected.
TEST_P(BilledNoteEdit, ARowInsertedOnTopStaysOnTopOfEveryOutput) {
    const long long scadenza = demonstrationNote();
    ASSERT_NE(collectWithItsInvoice(scadenza, "100,00"), 0);
    cancelPayment(scadenza);
    documents::frmDoc* doc = openDocument(noteId());
    ASSERT_NE(doc, nullptr);
    insertFeeOnTop(*doc, "Parere urgente");
    const QString shown = confirmDocument(*doc).join('\n');
    ASSERT_TRUE(doc->isNewDocument()) << "the note was not saved: " << shown.toStdString();
    leaveDocument(*doc);
    EXPECT_EQ(noteRows().at(5).description, QStringLiteral("Parere urgente"));

    doc = openDocument(noteId());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->grid()->TextMatrix(1, doc->grid()->ColByName(QStringLiteral("descrizione"))),
              QStringLiteral("Parere urgente"));
    leaveDocument(*doc);
    const auto onTop = [](const QString& text) {
        const qsizetype added = text.indexOf(QStringLiteral("Parere urgente"));
        return added >= 0 && added < text.indexOf(QStringLiteral("Dichiarazione"));
    };
    const QString note = printed(noteId());
    EXPECT_TRUE(onTop(note)) << note.toStdString();

    const long long dueDates = company()
                                   .query(QStringLiteral("SELECT IDRec FROM Scadenze WHERE Esercizio = 1 AND "
                                                         "NumRegMag = ?"),
                                          {Value(numero_)})
                                   .integer("IDRec");
    const long long rest = collectWithItsInvoice(dueDates, "");
    ASSERT_NE(rest, 0) << prompter_.shown.join('\n').toStdString();
    const QString invoice = printed(rest);
    EXPECT_TRUE(onTop(invoice)) << invoice.toStdString();
    const QString file = QString::fromUtf8(exported(rest));
    EXPECT_TRUE(onTop(file)) << file.toStdString();
}

// The invoice of a 300,00 advance opened by its key: its line of the DICH
// row raised beyond the 400,00 the row leaves is refused, naming its row and
// the note's, and so is its contribution line raised beyond the note's
// C.P.A.; raised within it, saved, the note following what it bills.
TEST_P(BilledNoteEdit, AnInvoiceBillsNoRowOfTheNoteBeyondWhatTheRowLeaves) {
    const long long scadenza = demonstrationNote();
    const long long invoice = collectWithItsInvoice(scadenza, "300,00");
    ASSERT_NE(invoice, 0);
    const auto invoiceRows = [&] {
        QStringList rows;
        company().forEachRow(QStringLiteral("SELECT r.NumRiga, r.c_TotImp FROM MovimentiMagazzino r JOIN MovMagTestata "
                                            "h ON h.Esercizio = r.Esercizio AND h.Numero = r.Numero WHERE h.ID = ? "
                                            "ORDER BY r.NumRiga"),
                             {Value(invoice)}, [&](const db::RowView& v) {
                                 rows << v.value(0).toText() + '|' + v.value(1).toText();
                                 return true;
                             });
        return rows;
    };
    const QStringList kept = invoiceRows();
    const QStringList noteKept = stored();
    const db::Recordset note = company().query(
        QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"), {Value(numero_)});

    documents::frmDoc* doc = openDocument(invoice);
    ASSERT_NE(doc, nullptr);
    const int dich = rowNaming(*doc, 2);
    ASSERT_GT(dich, 0);
    typeInto(*doc, dich, {{"prezzo", "500,00"}});
    const QString shown = confirmDocument(*doc).join('\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("fattura 500,00 della riga 2 (DICH Dichiarazione) di PROF N° %1 del "
                                              "01/04/2026, che ne lascia da fatturare 400,00")
                                   .arg(note.integer("NumDoc"))))
        << shown.toStdString();
    EXPECT_FALSE(doc->isNewDocument()) << "the invoice was saved";
    EXPECT_EQ(invoiceRows(), kept);
    EXPECT_EQ(stored(), noteKept);
    leaveDocument(*doc);

    // So is its contribution line raised beyond the 22,40 of the note's C.P.A. row.
    doc = openDocument(invoice);
    ASSERT_NE(doc, nullptr);
    const int cpa = rowNaming(*doc, 3);
    ASSERT_GT(cpa, 0);
    typeInto(*doc, cpa, {{"prezzo", "30,00"}});
    const QString contribution = confirmDocument(*doc).join('\n');
    EXPECT_TRUE(contribution.contains(QStringLiteral("della riga 3")) &&
                contribution.contains(QStringLiteral("che ne lascia da fatturare 22,40")))
        << contribution.toStdString();
    EXPECT_FALSE(doc->isNewDocument()) << "the invoice was saved";
    EXPECT_EQ(invoiceRows(), kept);
    EXPECT_EQ(stored(), noteKept);
    leaveDocument(*doc);

    doc = openDocument(invoice);
    ASSERT_NE(doc, nullptr);
    typeInto(*doc, rowNaming(*doc, 2), {{"prezzo", "390,00"}});
    const QString saved = confirmDocument(*doc).join('\n');
    EXPECT_TRUE(doc->isNewDocument()) << "the invoice was not saved: " << saved.toStdString();
    leaveDocument(*doc);
    const std::map<long long, NoteRow> rows = noteRows();
    EXPECT_EQ(rows.at(2).billed, *Money::parse("390"));
    for (const auto& [numRiga, r] : rows) EXPECT_EQ(r.processed, r.billed) << "row " << numRiga;
}

// An archive whose advance invoice bills the DICH row 700,00 of its 400,00:
// the rest collected with the tick makes no invoice, which would ask less
// than nothing; the money is recorded and the user told why.
TEST_P(BilledNoteEdit, ACollectionMakesNoInvoiceAskingLessThanNothing) {
    const long long scadenza = demonstrationNote();
    const long long invoice = collectWithItsInvoice(scadenza, "300,00");
    ASSERT_NE(invoice, 0);
    company().execute(QStringLiteral("UPDATE MovimentiMagazzino SET TotImp = ?, c_TotImp = ? WHERE RifEsercizio = 1 AND "
                                     "RifNumero = ? AND RifNumRiga = 2 AND Numero = (SELECT Numero FROM MovMagTestata "
                                     "WHERE ID = ?)"),
                      {Value(*Money::parse("700")), Value(*Money::parse("700")), Value(numero_), Value(invoice)});
    const long long before = lastInvoice();
    const qsizetype shown = prompter_.shown.size();
    services::frmServizi* account = openAccount(QStringLiteral("000003"));
    ASSERT_NE(account, nullptr);
    collectNotes(*account, {scadenza}, QString());
    const QString told = prompter_.since(shown).join('\n');
    for (long long made : invoicesAfter(before)) {
        const db::Recordset h = company().query(
            QStringLiteral("SELECT c_Totale, c_TotRit FROM MovMagTestata WHERE ID = ?"), {Value(made)});
        ADD_FAILURE() << "an invoice asking " << (h.money("c_Totale") - h.money("c_TotRit")).toItalian().toStdString();
    }
    EXPECT_TRUE(told.contains(QStringLiteral("meno di niente")) && told.contains(QStringLiteral("senza fattura")))
        << told.toStdString();
    // A sum of money comes back in its stored units.
    EXPECT_EQ(Money::fromUnits(count(QStringLiteral("SELECT SUM(r.c_Pagato) FROM ScadRighe r JOIN Scadenze s ON "
                                                    "s.Esercizio = r.Esercizio AND s.Numero = r.Numero WHERE s.IDRec = %1")
                                         .arg(scadenza))),
              *Money::parse("631.03"));
}

VELMARP_ON_BOTH_ENGINES(BilledNoteEdit);

}  // namespace
}  // namespace velmarp::test
