// The invoice made when a note is collected takes the next number of its
// numbering on the collection date: dated before the invoice numbered last,
// the collect dialog asks as the editor does, and the run's result list
// names the invoice made.

#include "DemoCollections.h"

namespace velmarp::test {
namespace {

class InvoiceDateOrder : public DemoCollections {
protected:
    int year() { return documents::CalendarYearOfFiscalYear(company(), 1); }
    QString dayText(int day, int month) { return QDate(year(), month, day).toString(QStringLiteral("dd/MM/yyyy")); }

    // An invoice of client 000003 taking the next number of the invoices' numbering, dated `date`; answers its number.
    long long invoiceNumberedLast(const QDate& date) {
        const documents::DocumentContext ctx = context();
        const long long numero = documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode::Take, 1,
                                                                             documents::CounterRegistration);
        const long long numDoc = documents::RecuperoNuovoNumeroDocumento(
            ctx, documents::CounterMode::Take, 1, documents::NumberingOfType(company(), QStringLiteral("FATT")), QString());
        company().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, "
                                         "DataDoc, DataReg, Causale, Deposito, Stato, TipoControparte, Contropartita, "
                                         "CodPag, CodVal, Cambio) VALUES (1, ?, 'FATT', '', ?, ?, ?, 'VEN', '000', 0, "
                                         "'C', '000003', 'RD', 'EUR', ?)"),
                          {Value(numero), Value(numDoc), Value(date), Value(date), Value(Decimal8::fromInt(1))});
        return numDoc;
    }
};

// The invoice numbered last is dated 20/05; a note collected on 10/05 with
// its invoice would make the next one dated before it. "No" makes nothing
// and leaves the dialog open with what was typed; "Sì" makes the invoice,
// and the result list names it with the date it precedes. Collected on
// 20/05, nothing is asked.
TEST_P(InvoiceDateOrder, TheCollectDialogAsksAboutAnInvoiceDatedBeforeTheLastAndTheListNamesIt) {
    const long long last = invoiceNumberedLast(QDate(year(), 5, 20));
    const long long early = feeNote({"122"});
    const long long sameDay = feeNote({"244"});
    services::frmServizi* f = openAccount(QStringLiteral("000003"));
    ASSERT_NE(f, nullptr);
    const QString invoices = QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT'");
    const long long invoicesBefore = count(invoices);

    ASSERT_TRUE(MakeNoteCurrent(*f, early));
    QStringList declined, accepted;
    bool keptOpen = false;
    QString dateKept, notesKept;
    long long invoicesAfterNo = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<collections::frmServiziPag*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(true);
        dialog->setText(QStringLiteral("txt(0)"), dayText(10, 5));
        dialog->setText(QStringLiteral("txt(3)"), QStringLiteral("Bonifico del 10 maggio"));
        prompter_.answers = {PromptAnswer::No};
        qsizetype before = prompter_.shown.size();
        keptOpen = !dialog->Confirm() && dialog->isVisible();
        declined = prompter_.since(before);
        dateKept = dialog->text(QStringLiteral("txt(0)"));
        notesKept = dialog->text(QStringLiteral("txt(3)"));
        invoicesAfterNo = count(invoices);
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Ok};
        before = prompter_.shown.size();
        if (!dialog->Confirm()) dialog->reject();
        accepted = prompter_.since(before);
    });
    f->RunGridPopupKey(1, QStringLiteral("incasso"));
    const QString question = QStringLiteral("Attenzione: data del nuovo documento fuori sequenza! (ultima data %1)\n"
                                            "Proseguire ugualmente?")
                                 .arg(dayText(20, 5));
    EXPECT_EQ(declined, QStringList{question});
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(dateKept, dayText(10, 5));
    EXPECT_EQ(notesKept, QStringLiteral("Bonifico del 10 maggio"));
    EXPECT_EQ(invoicesAfterNo, invoicesBefore);
    EXPECT_EQ(accepted.value(0), question) << accepted.join('|').toStdString();
    const db::Recordset made = company().query(
        QStringLiteral("SELECT NumDoc, DataDoc FROM MovMagTestata WHERE TipoDoc = 'FATT' AND NumDoc > ? ORDER BY NumDoc"),
        {Value(last)});
    ASSERT_EQ(made.recordCount(), 1) << accepted.join('|').toStdString();
    EXPECT_EQ(made.integer(QStringLiteral("NumDoc")), last + 1);
    EXPECT_EQ(made.dateTime(QStringLiteral("DataDoc")).date(), QDate(year(), 5, 10));
    services::frmLog* list = services::frmLog::Loaded();
    ASSERT_NE(list, nullptr);
    QStringList listed;
    for (int r = 0; r < list->grid()->dataRowCount(); ++r) listed << list->grid()->cellText(r, 1);
    const QString invoice = QStringLiteral("FATT N° %1 del %2 - C.000003 ").arg(last + 1).arg(dayText(10, 5));
    ASSERT_EQ(listed.size(), 2) << listed.join('|').toStdString();
    EXPECT_TRUE(listed[0].startsWith(invoice)) << listed[0].toStdString();
    EXPECT_TRUE(listed[1].startsWith(invoice)) << listed[1].toStdString();
    EXPECT_TRUE(listed[1].endsWith(QStringLiteral(": data precedente a quella dell'ultimo documento della numerazione "
                                                  "(%1)")
                                       .arg(dayText(20, 5))))
        << listed[1].toStdString();

    // On the date of the last invoice nothing is asked and the list names the invoice only.
    const qsizetype before = prompter_.shown.size();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<collections::frmServiziPag*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(true);
        dialog->setText(QStringLiteral("txt(0)"), dayText(20, 5));
        prompter_.answers = {PromptAnswer::Ok};
        if (!dialog->Confirm()) dialog->reject();
    });
    ASSERT_TRUE(MakeNoteCurrent(*f, sameDay));
    f->RunGridPopupKey(1, QStringLiteral("incasso"));
    const QStringList shown = prompter_.since(before);
    EXPECT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_EQ(count(invoices), invoicesBefore + 2);
    EXPECT_EQ(list->grid()->dataRowCount(), 1);
}

VELMARP_ON_BOTH_ENGINES(InvoiceDateOrder);

}  // namespace
}  // namespace velmarp::test
