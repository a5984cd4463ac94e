// The road a new office takes from the task panel and the menus, walked on a
// real X display (the test command runs it under Xvfb on both engines;
// elsewhere it is skipped) with the mouse and the keys: a pro-forma typed by
// hand bills its VAT and prints each code with its rate in its VAT summary,
// the collect dialog records what it can and keeps what
// was typed through a refusal, an invoice made at collection keeps its
// contribution, the demonstration company's parameters agree with their
// tables, a stored code typed over a new record asks before the typed data
// go, and an invoice exported again, to its folder or to a second one, leaves
// one file of it waiting to be sent.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <functional>
#include <tuple>

#include "AccountNote.h"
#include "CollectionInvoiceRun.h"
#include "PrintDialogAnswers.h"
#include "ProcedureRun.h"
#include "OnScreenTyping.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "calc/AmountMath.h"
#include "records/BilledRows.h"
#include "records/DocumentStates.h"
#include "collect/CollectDialogRules.h"
#include "company/frmOptions.h"
#include "db/TypedValue.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "fatturapa/frmDocFTEL.h"
#include "forms/ControlValue.h"
#include "forms/KeyString.h"
#include "grid/FlexGrid.h"
#include "mainwindow/TaskPanel.h"
#include "register/frmServizi.h"
#include "support/EventWait.h"
#include "support/PdfText.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"
#include "windows/frmServiziPag.h"

namespace velmarp::test {
namespace {

using documents::frmDoc;

class OfficeRoadOnScreen : public OnScreenSession {
protected:
    void SetUp() override {
        OnScreenSession::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    db::Connection& company() { return *app().cnn; }
    QString shownSince(qsizetype before) const { return prompter_.since(before).join(QStringLiteral(" | ")); }
    // A click into the field, its text typed over, then Tab.
    static void typeField(QWidget* window, const QString& key, const QString& text) {
        QWidget* field = FieldOf(window, key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        TypeInto(field, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Settle();
    }
    // A click on a cell of the editor's rows, then the text typed and Enter.
    static void typeCell(frmDoc* doc, int row, const char* column, const QString& text) {
        FlexGrid* g = doc->grid();
        QTableWidget* table = g->innerGrid();
        const QModelIndex index = table->model()->index(row - g->FixedRows(), g->ColByName(QString::fromLatin1(column)));
        ClickCell(table, index);
        Settle();
        ASSERT_TRUE(WaitUntil([g] { return g->isAncestorOf(QApplication::focusWidget()); })) << column;
        forms::SendKeyString(text + QStringLiteral("{ENTER}"));
        Settle();
    }
    // "Crea una proforma manuale" from the task panel, after logging on to the
    // demonstration: the new pro-forma's client 000002 and terms "RD" typed.
    frmDoc* newProFormaOfBianchi() {
        loginToProfessionalDemo();
        EXPECT_TRUE(ShowActive(window_));
        auto* entry = window_.taskPanel()->findChild<QToolButton*>(QStringLiteral("documenti\\prof"));
        if (!entry) {
            ADD_FAILURE() << "no task for a manual pro-forma";
            return nullptr;
        }
        ClickAt(entry);
        Settle();
        frmDoc* doc = child<frmDoc>();
        if (!doc || doc->TipoDoc != QLatin1String("PROF")) {
            ADD_FAILURE() << "the task opens no pro-forma";
            return nullptr;
        }
        typeField(doc, QStringLiteral("txt(8)"), QStringLiteral("000002"));
        typeField(doc, QStringLiteral("txt(15)"), QStringLiteral("RD"));
        return HasFatalFailure() ? nullptr : doc;
    }
    static QString cell(frmDoc* doc, int row, const char* column) {
        FlexGrid* g = doc->grid();
        return g->TextMatrix(row, g->ColByName(QString::fromLatin1(column)));
    }
    // The first row of a fee (an article of kind 0) in the document's grid; 0 when none.
    static int firstFeeRow(frmDoc* doc) {
        for (int r = doc->grid()->FixedRows(); r < doc->grid()->Rows(); ++r)
            if (cell(doc, r, "TipoZaru").trimmed() == QLatin1String("0") && !cell(doc, r, "articolo").trimmed().isEmpty())
                return r;
        return 0;
    }
    // The account row (Scadenze.IDRec) of the demonstration's document of that type and client.
    long long accountRow(const char* type, const char* client) {
        return company()
            .query(QStringLiteral("SELECT s.IDRec FROM Scadenze s JOIN MovMagTestata h ON h.Esercizio = s.Esercizio "
                                  "AND h.Numero = s.NumRegMag WHERE h.TipoDoc = ? AND h.Contropartita = ? ORDER BY s.IDRec"),
                   {Value(QString::fromLatin1(type)), Value(QString::fromLatin1(client))})
            .value(0)
            .toInt();
    }
    // The client's last collect choices: the pro-forma procedure with the invoice ticked.
    void rememberInvoiceTicked(const QString& client) {
        const auto procedures = collections::CollectGenerationProcedures(company(), QStringLiteral("PF"));
        ASSERT_FALSE(procedures.empty());
        collections::StoreCollectDefaults(company(), client,
                                          collections::FormatCollectDefaults(procedures.front().code, true, false, QString()));
    }
    Money paid(const QString& type) {
        return db::MoneyOf(company()
                               .query(QStringLiteral("SELECT SUM(r.Pagato) FROM ScadRighe r JOIN Scadenze s ON "
                                                     "s.Esercizio = r.Esercizio AND s.Numero = r.Numero JOIN MovMagTestata h "
                                                     "ON h.Esercizio = s.Esercizio AND h.Numero = s.NumRegMag WHERE h.TipoDoc = ?"),
                                      {Value(type)})
                               .value(0));
    }
    QStringList exportInvoice(const QString& folder, std::deque<PromptAnswer> answers, QString* proposed = nullptr);
    long long invoices() { return company().query(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT'")).value(0).toInt(); }
    // The invoice a collection made: its registration and document numbers and its contribution as made.
    struct MadeInvoice {
        long long numero = 0, numDoc = 0;
        Decimal8 contribution;
    };
    Decimal8 storedContribution(long long numero) {
        return company()
            .query(QStringLiteral("SELECT Costounitario FROM MovimentiMagazzino WHERE Numero = ? AND TipoZaru = 2"),
                   {Value(numero)})
            .decimal(QStringLiteral("Costounitario"));
    }
    // Collects `amount` of the client's pro-forma note from the collect dialog, its invoice ticked.
    void collectWithItsInvoice(const QString& client, const QString& amount, MadeInvoice& made) {
        ASSERT_NO_FATAL_FAILURE(rememberInvoiceTicked(client));
        const long long invoicesBefore = invoices();
        const qsizetype before = prompter_.shown.size();
        collect(client, accountRow("PROF", qPrintable(client)), [&](collections::frmServiziPag* dialog) {
            if (!amount.isEmpty()) TypeInto(dialog->control(QStringLiteral("txt(1)")), amount);
            prompter_.answers = {PromptAnswer::Ok};
            ClickAt(ButtonOf(dialog, QStringLiteral("&Conferma")));
            EXPECT_TRUE(WaitUntil([dialog] { return !dialog->isVisible(); }));
        });
        prompter_.answers.clear();
        ASSERT_EQ(invoices(), invoicesBefore + 1) << shownSince(before).toStdString();
        const db::Recordset invoice = company().query(
            QStringLiteral("SELECT h.Numero, h.NumDoc FROM MovMagTestata h WHERE h.TipoDoc = 'FATT' AND "
                           "h.Contropartita = ? ORDER BY h.ID DESC"),
            {Value(client)});
        ASSERT_FALSE(invoice.isEmpty());
        made.numero = invoice.integer(QStringLiteral("Numero"));
        made.numDoc = invoice.integer(QStringLiteral("NumDoc"));
        made.contribution = storedContribution(made.numero);
        ASSERT_FALSE(made.contribution.isZero()) << "a contribution on the invoice";
        closeAll();
    }
    // The pro-forma note of client 000002: its header's ID, year, registration and what it asks.
    struct DemoNote {
        long long id = 0, numero = 0;
        int esercizio = 0;
        Money due;
    };
    DemoNote noteOf000002() {
        const db::Recordset h = company().query(QStringLiteral(
            "SELECT ID, Esercizio, Numero, c_Totale, c_TotRit FROM MovMagTestata WHERE TipoDoc = 'PROF' AND "
            "Contropartita = '000002'"));
        return {h.integer(QStringLiteral("ID")), h.integer(QStringLiteral("Numero")),
                int(h.integer(QStringLiteral("Esercizio"))),
                h.money(QStringLiteral("c_Totale")) - h.money(QStringLiteral("c_TotRit"))};
    }
    // `amount` (the residual proposed, when empty) of client 000002's
    // pro-forma note collected with its invoice, then the invoice opened in
    // the editor through its key, ready to be saved.
    void openInvoiceMadeAtCollection(MadeInvoice& made, frmDoc*& doc, const QString& amount = QStringLiteral("100")) {
        loginToProfessionalDemo();
        ASSERT_TRUE(ShowActive(window_));
        ASSERT_NO_FATAL_FAILURE(collectWithItsInvoice(QStringLiteral("000002"), amount, made));
        doc = qobject_cast<frmDoc*>(
            open(QStringLiteral("documenti\\fatt\\%1\\\\%2").arg(app().context().AnnoEsercizio).arg(made.numDoc)));
        ASSERT_NE(doc, nullptr);
        ASSERT_FALSE(doc->isNewDocument());
        ASSERT_TRUE(doc->button(0)->isEnabled()) << "the invoice can be saved";
    }
    // "&Conferma" clicked, every question answered Yes: what was shown.
    QString saveAnsweringYes(frmDoc* doc) {
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes};
        ClickAt(doc->button(0));
        Settle();
        prompter_.answers.clear();
        return shownSince(before);
    }
    // The invoice's first fee lowered to 1 and "&Conferma" clicked, every
    // question answered Yes, the windows closed: the note's row the fee names
    // and what was shown.
    void lowerFirstFee(frmDoc* doc, long long& noteRow, QString& shown) {
        const int feeRow = firstFeeRow(doc);
        ASSERT_GT(feeRow, 0) << "a fee row on the invoice";
        noteRow = cell(doc, feeRow, "RifNumRiga").trimmed().toLongLong();
        ASSERT_NE(noteRow, 0) << "the fee row names the note's row";
        ASSERT_NO_FATAL_FAILURE(typeCell(doc, feeRow, "prezzo", QStringLiteral("1")));
        shown = saveAnsweringYes(doc);
        closeAll();
    }
    // The collect dialog of the client's document (account row `scadenza`) opened from the
    // services register's menu with the right button; `work` plays the user in it.
    void collect(const QString& client, long long scadenza, const std::function<void(collections::frmServiziPag*)>& work) {
        auto* reg = qobject_cast<services::frmServizi*>(open(QStringLiteral("zaru\\servizi\\1\\") + client));
        ASSERT_NE(reg, nullptr);
        ASSERT_TRUE(MakeNoteCurrent(*reg, scadenza));
        DataGrid& account = reg->accountGrid();
        const QModelIndex at = account.model()->index(account.currentIndex().row(), 1);
        bool worked = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<collections::frmServiziPag*>(QApplication::activeModalWidget());
            if (worked || !dialog || QApplication::activeWindow() != dialog) return;
            worked = true;
            poll.stop();
            work(dialog);
            if (dialog->isVisible()) ClickAt(ButtonOf(dialog, QStringLiteral("&Esci")));
        });
        poll.start();
        ScriptedPopups popups;
        popups.choose(QStringLiteral("incasso"));
        RightClickCell(&account, at);
        Settle();
        poll.stop();
        EXPECT_TRUE(worked) << "the collect dialog";
        closeAll();
    }
};

// "Crea una proforma manuale": the rows of the services take their VAT code,
// as the billing run's pro-forma of the same services does.
TEST_P(OfficeRoadOnScreen, AProFormaTypedByHandTakesTheVatOfItsServices) {
    frmDoc* doc = newProFormaOfBianchi();
    ASSERT_NE(doc, nullptr);
    const QString number = doc->text(QStringLiteral("txt(4)"));
    ASSERT_NO_FATAL_FAILURE(typeCell(doc, 1, "articolo", QStringLiteral("CONS")));
    ASSERT_NO_FATAL_FAILURE(typeCell(doc, 1, "Qta", QStringLiteral("3")));
    ASSERT_NO_FATAL_FAILURE(typeCell(doc, 2, "articolo", QStringLiteral("DICH")));
    for (int row : {1, 2}) EXPECT_EQ(cell(doc, row, "codiva"), QStringLiteral("22")) << "row " << row;
    const qsizetype before = prompter_.shown.size();
    ClickAt(doc->button(0));  // "&Conferma"
    Settle();
    const db::Recordset saved = company().query(
        QStringLiteral("SELECT Numero, c_Imposta FROM MovMagTestata WHERE TipoDoc = 'PROF' AND NumDoc = ?"), {Value(number.toLongLong())});
    ASSERT_FALSE(saved.isEmpty()) << shownSince(before).toStdString();
    EXPECT_EQ(saved.money(QStringLiteral("c_Imposta")), *Money::parse("140.8")) << "22 % of 240 + 400";
    EXPECT_EQ(company()
                  .query(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Numero = ? AND TipoZaru = 0 AND CodIVA = '22'"),
                         {Value(saved.integer(QStringLiteral("Numero")))})
                  .value(0)
                  .toInt(),
              2);
    closeAll();
}

// The same pro-forma with an expense outside VAT, printed from the editor
// through its print button to a PDF file: every line of the VAT summary
// names its code and rate, the expense's line "E15" too.
TEST_P(OfficeRoadOnScreen, AProFormaTypedByHandPrintsEachVatCodeWithItsRateInItsSummary) {
    frmDoc* doc = newProFormaOfBianchi();
    ASSERT_NE(doc, nullptr);
    const QString number = doc->text(QStringLiteral("txt(4)"));
    ASSERT_NO_FATAL_FAILURE(typeCell(doc, 1, "articolo", QStringLiteral("CONS")));
    ASSERT_NO_FATAL_FAILURE(typeCell(doc, 1, "prezzo", QStringLiteral("500")));
    ASSERT_NO_FATAL_FAILURE(typeCell(doc, 2, "articolo", QStringLiteral("SPESE")));
    ASSERT_NO_FATAL_FAILURE(typeCell(doc, 2, "prezzo", QStringLiteral("30")));
    EXPECT_EQ(cell(doc, 2, "codiva"), QStringLiteral("E15"));
    const qsizetype before = prompter_.shown.size();
    ClickAt(doc->button(0));  // "&Conferma"
    Settle();
    ASSERT_EQ(company()
                  .query(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'PROF' AND NumDoc = ?"),
                         {Value(number.toLongLong())})
                  .value(0)
                  .toInt(),
              1)
        << shownSince(before).toStdString();
    // The stored note opened again by its number, then printed.
    ASSERT_NO_FATAL_FAILURE(typeField(doc, QStringLiteral("txt(4)"), number));
    ASSERT_FALSE(doc->isNewDocument());
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("proforma.pdf"));
    {
        ScriptedPopups popups;
        popups.choose(QStringLiteral("001"));
        const auto runner = AnswerPdf(pdf);
        ClickAt(doc->button(4));
        Settle();
    }
    const QString text = PdfText(pdf).simplified();
    const qsizetype from = text.indexOf(QStringLiteral("Riepilogo IVA Codice Aliquota Imponibile Imposta"));
    const qsizetype to = text.indexOf(QStringLiteral("Totale imponibile"));
    ASSERT_TRUE(from >= 0 && to > from) << text.toStdString();
    EXPECT_EQ(text.mid(from, to - from).trimmed(),
              QStringLiteral("Riepilogo IVA Codice Aliquota Imponibile Imposta 22 22,00 500,00 110,00 E15 0,00 30,00 0,00"))
        << text.toStdString();
    closeAll();
}

// The collect dialog on a fee note, the invoice remembered ticked from a
// pro-forma: the box is not offered, the collection is recorded without an
// invoice. On a pro-forma, a question answered No keeps the dialog open with
// the amount typed.
TEST_P(OfficeRoadOnScreen, TheCollectDialogRecordsAFeeNoteWithoutAnInvoiceAndKeepsWhatWasTypedThroughARefusal) {
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    // The demonstration's fee note, its instalments no longer suspended.
    company().execute(QStringLiteral("UPDATE ScadRighe SET flg3 = ?"), {Value(false)});
    ASSERT_NO_FATAL_FAILURE(rememberInvoiceTicked(QStringLiteral("000001")));
    const long long invoicesBefore = invoices();
    const Money notePaid = paid(QStringLiteral("NOTA"));
    qsizetype before = prompter_.shown.size();
    collect(QStringLiteral("000001"), accountRow("NOTA", "000001"), [&](collections::frmServiziPag* dialog) {
        auto* generate = dialog->findChild<QCheckBox*>(QStringLiteral("chk"));
        EXPECT_FALSE(generate->isChecked());
        EXPECT_FALSE(generate->isEnabled()) << "no invoice offered for a fee note";
        TypeInto(dialog->control(QStringLiteral("txt(1)")), QStringLiteral("50"));
        prompter_.answers = {PromptAnswer::Ok};
        ClickAt(ButtonOf(dialog, QStringLiteral("&Conferma")));
        EXPECT_TRUE(WaitUntil([dialog] { return !dialog->isVisible(); }));
    });
    prompter_.answers.clear();
    EXPECT_EQ(paid(QStringLiteral("NOTA")) - notePaid, *Money::parse("50")) << shownSince(before).toStdString();
    EXPECT_EQ(invoices(), invoicesBefore);
    EXPECT_EQ(collections::ReadCollectDefaults(company(), QStringLiteral("000001")).generate, true)
        << "the client's choice for its pro-forma notes kept";

    // A pro-forma collected above what it still asks: "No" to the question
    // keeps the dialog open and the amount typed.
    ASSERT_NO_FATAL_FAILURE(rememberInvoiceTicked(QStringLiteral("000002")));
    const Money proformaPaid = paid(QStringLiteral("PROF"));
    before = prompter_.shown.size();
    collect(QStringLiteral("000002"), accountRow("PROF", "000002"), [&](collections::frmServiziPag* dialog) {
        auto* generate = dialog->findChild<QCheckBox*>(QStringLiteral("chk"));
        EXPECT_TRUE(generate->isChecked() && generate->isEnabled());
        TypeInto(dialog->control(QStringLiteral("txt(1)")), QStringLiteral("9000"));
        prompter_.answers = {PromptAnswer::No};
        ClickAt(ButtonOf(dialog, QStringLiteral("&Conferma")));
        Settle();
        EXPECT_TRUE(shownSince(before).contains(QStringLiteral("supera"))) << shownSince(before).toStdString();
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_TRUE(forms::DisplayText(forms::ControlValue(dialog->control(QStringLiteral("txt(1)")))).startsWith(QStringLiteral("9")));
    });
    prompter_.answers.clear();
    EXPECT_EQ(paid(QStringLiteral("PROF")), proformaPaid);
}

// The invoice made when a pro-forma note was collected keeps the
// contribution it was made with: saved in the editor, nothing is asked and
// the contribution stays.
TEST_P(OfficeRoadOnScreen, AnInvoiceMadeAtCollectionKeepsItsContribution) {
    MadeInvoice made;
    frmDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(openInvoiceMadeAtCollection(made, doc));
    const QString shown = saveAnsweringYes(doc);
    EXPECT_FALSE(shown.contains(QStringLiteral("contributo previdenziale"))) << shown.toStdString();
    EXPECT_EQ(storedContribution(made.numero), made.contribution);
    closeAll();
}

// Once a fee of that invoice changes (lowered: it may not bill more than its
// note's row leaves), its contribution is no longer the note's share: it
// follows the fees as on any invoice, computed again as the fee is typed, and
// saved without a question.
TEST_P(OfficeRoadOnScreen, AnInvoiceMadeAtCollectionComputesItsContributionAgainOnceAFeeChanges) {
    MadeInvoice made;
    frmDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(openInvoiceMadeAtCollection(made, doc));
    const int feeRow = firstFeeRow(doc);
    ASSERT_GT(feeRow, 0) << "a fee row on the invoice";
    ASSERT_NO_FATAL_FAILURE(typeCell(doc, feeRow, "prezzo", QStringLiteral("300")));
    const QString shown = saveAnsweringYes(doc);
    EXPECT_FALSE(shown.contains(QStringLiteral("contributo previdenziale"))) << shown.toStdString();
    ASSERT_EQ(company()
                  .query(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Numero = ? AND TipoZaru = 0 AND "
                                        "Costounitario = ?"),
                         {Value(made.numero), Value(Decimal8::fromInt(300))})
                  .value(0)
                  .toInt(),
              1)
        << "the fee saved: " << shown.toStdString();
    // The contribution: its article's percentage of the fees before it.
    const db::Recordset contribution = company().query(
        QStringLiteral("SELECT r.NumRiga, r.TotImp, a.PctRicalcolo FROM MovimentiMagazzino r JOIN Articoli a ON "
                       "a.CodArt = r.Articolo WHERE r.Numero = ? AND r.TipoZaru = 2"),
        {Value(made.numero)});
    ASSERT_FALSE(contribution.isEmpty());
    const Money fees = db::MoneyOf(
        company()
            .query(QStringLiteral("SELECT SUM(TotImp) FROM MovimentiMagazzino WHERE Numero = ? AND TipoZaru = 0 AND NumRiga < ?"),
                   {Value(made.numero), contribution.value(QStringLiteral("NumRiga"))})
            .value(0));
    EXPECT_EQ(contribution.money(QStringLiteral("TotImp")),
              documents::PercentOf(fees, contribution.decimal(QStringLiteral("PctRicalcolo")), 2,
                                   documents::AmountRounding::HalfUp));
    EXPECT_NE(storedContribution(made.numero), made.contribution);
    closeAll();
}

// The invoice made when the whole of a note was collected, a fee of it
// lowered in the editor: the note's rows record what the invoice bills of
// them now, the fee's row is left to bill again, and a documents run takes
// the note for it.
TEST_P(OfficeRoadOnScreen, ANoteFollowsTheInvoiceMadeAtItsCollectionWhenTheInvoiceIsEdited) {
    MadeInvoice made;
    frmDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(openInvoiceMadeAtCollection(made, doc, QString()));
    db::Connection& c = company();
    const DemoNote note = noteOf000002();
    const int esercizio = note.esercizio;
    const long long numero = note.numero;
    long long noteRow = 0;
    QString shown;
    ASSERT_NO_FATAL_FAILURE(lowerFirstFee(doc, noteRow, shown));
    const std::map<long long, Money> billed = documents::BilledOfRows(c, esercizio, numero);
    c.forEachRow(QStringLiteral("SELECT NumRiga, ImpEvaso, c_TotImp, Stato FROM MovimentiMagazzino WHERE Esercizio = ? "
                                "AND Numero = ?"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     const long long riga = v.value(0).toInt();
                     const auto found = billed.find(riga);
                     EXPECT_EQ(db::MoneyOf(v.value(1)), found == billed.end() ? Money() : found->second)
                         << "row " << riga << ": " << shown.toStdString();
                     if (riga == noteRow) {
                         EXPECT_LT(db::MoneyOf(v.value(1)), db::MoneyOf(v.value(2)));
                         EXPECT_EQ(v.value(3).toInt(), documents::RowStatePartial) << "the fee's row is left to bill";
                     }
                     return true;
                 });
    QString refusal;
    const documents::DocumentContext context{c, QStringLiteral("Administrator"), QStringLiteral("PC"),
                                             QStringLiteral("EUR"), esercizio};
    const QDateTime invoiceDate =
        c.query(QStringLiteral("SELECT DataDoc FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                {Value(esercizio), Value(made.numero)})
            .dateTime(QStringLiteral("DataDoc"));
    EXPECT_FALSE(SelectCollectionSourcesByDocumentsRun(context, QStringLiteral("2"), {note.id}, invoiceDate, &refusal)
                     .empty())
        << "a documents run leaves the note: " << refusal.toStdString();
}

// The same invoice credited by a credit note made from it, the credit note
// then lowered in the editor: the note's rows record what is billed of them
// less what the credit note credits now.
TEST_P(OfficeRoadOnScreen, ANoteFollowsACreditNoteOfItsInvoiceWhenTheCreditNoteIsEdited) {
    MadeInvoice made;
    frmDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(openInvoiceMadeAtCollection(made, doc, QString()));
    closeAll();
    db::Connection& c = company();
    const DemoNote note = noteOf000002();
    const documents::DocumentContext context{c, QStringLiteral("Administrator"), QStringLiteral("PC"),
                                             QStringLiteral("EUR"), note.esercizio};
    const db::Recordset invoice =
        c.query(QStringLiteral("SELECT ID, DataDoc FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                {Value(note.esercizio), Value(made.numero)});
    ASSERT_TRUE(RunProcedureOver(context, QString::number(CreditNoteProcedure(c)), invoice.integer("ID"),
                                 invoice.dateTime(QStringLiteral("DataDoc"))));
    const db::Recordset credit =
        c.query(QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE TipoDoc = 'NC' ORDER BY ID DESC"));
    ASSERT_FALSE(credit.isEmpty()) << "a credit note made from the invoice";
    doc = qobject_cast<frmDoc*>(open(
        QStringLiteral("documenti\\nc\\%1\\\\%2").arg(app().context().AnnoEsercizio).arg(credit.integer("NumDoc"))));
    ASSERT_NE(doc, nullptr);
    const int feeRow = firstFeeRow(doc);
    ASSERT_GT(feeRow, 0) << "a fee row on the credit note";
    ASSERT_NO_FATAL_FAILURE(typeCell(doc, feeRow, "prezzo", QStringLiteral("1")));
    const QString shown = saveAnsweringYes(doc);
    closeAll();
    const std::map<long long, Money> billed = documents::BilledOfRows(c, note.esercizio, note.numero);
    bool creditedLess = false;
    c.forEachRow(QStringLiteral("SELECT NumRiga, ImpEvaso, c_TotImp FROM MovimentiMagazzino WHERE Esercizio = ? AND "
                                "Numero = ?"),
                 {Value(note.esercizio), Value(note.numero)}, [&](const db::RowView& v) {
                     const long long riga = v.value(0).toInt();
                     const auto found = billed.find(riga);
                     const Money figure = found == billed.end() ? Money() : found->second;
                     EXPECT_EQ(db::MoneyOf(v.value(1)), figure) << "row " << riga << ": " << shown.toStdString();
                     creditedLess = creditedLess || (!figure.isZero() && figure != db::MoneyOf(v.value(2)));
                     return true;
                 });
    EXPECT_TRUE(creditedLess) << "the credit note lowered gives back less of a row: " << shown.toStdString();
}

// A note nothing was collected of, billed whole by a documents run, then
// its invoice's fee lowered in the editor: the note's fee row is left to
// bill again, and a documents run bills what the invoice no longer bills,
// so that every row of the note is billed exactly once.
TEST_P(OfficeRoadOnScreen, ANoteNothingWasCollectedOfFollowsItsInvoiceWhenTheInvoiceIsEdited) {
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    db::Connection& c = company();
    const DemoNote note = noteOf000002();
    const documents::DocumentContext context{c, QStringLiteral("Administrator"), QStringLiteral("PC"),
                                             QStringLiteral("EUR"), note.esercizio};
    const QDateTime date = c.query(QStringLiteral("SELECT DataDoc FROM MovMagTestata WHERE ID = ?"), {Value(note.id)})
                               .dateTime(QStringLiteral("DataDoc"));
    const auto billedWhole = [&] {
        const std::map<long long, Money> billed = documents::BilledOfRows(c, note.esercizio, note.numero);
        c.forEachRow(QStringLiteral("SELECT NumRiga, c_TotImp, ImpEvaso FROM MovimentiMagazzino WHERE Esercizio = ? "
                                    "AND Numero = ?"),
                     {Value(note.esercizio), Value(note.numero)}, [&](const db::RowView& v) {
                         const auto found = billed.find(v.value(0).toInt());
                         const Money figure = found == billed.end() ? Money() : found->second;
                         EXPECT_EQ(figure, db::MoneyOf(v.value(1))) << "row " << v.value(0).toInt();
                         EXPECT_EQ(db::MoneyOf(v.value(2)), figure) << "row " << v.value(0).toInt();
                         return true;
                     });
    };
    ASSERT_TRUE(RunProcedureOver(context, QStringLiteral("2"), note.id, date));
    billedWhole();
    const db::Recordset invoice = c.query(QStringLiteral(
        "SELECT NumDoc FROM MovMagTestata WHERE TipoDoc = 'FATT' AND Contropartita = '000002' ORDER BY ID DESC"));
    ASSERT_FALSE(invoice.isEmpty()) << "the documents run made an invoice";
    auto* doc = qobject_cast<frmDoc*>(open(
        QStringLiteral("documenti\\fatt\\%1\\\\%2").arg(app().context().AnnoEsercizio).arg(invoice.integer("NumDoc"))));
    ASSERT_NE(doc, nullptr);
    long long noteRow = 0;
    QString shown;
    ASSERT_NO_FATAL_FAILURE(lowerFirstFee(doc, noteRow, shown));
    const db::Recordset row = c.query(
        QStringLiteral("SELECT Stato, ImpEvaso, c_TotImp FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? AND "
                       "NumRiga = ?"),
        {Value(note.esercizio), Value(note.numero), Value(noteRow)});
    EXPECT_LT(row.money("ImpEvaso"), row.money("c_TotImp")) << shown.toStdString();
    EXPECT_EQ(row.integer("Stato"), documents::RowStatePartial) << "the fee's row is left to bill";
    QString refusal;
    EXPECT_FALSE(SelectCollectionSourcesByDocumentsRun(context, QStringLiteral("2"), {note.id}, date, &refusal).empty())
        << "a documents run leaves the note: " << refusal.toStdString();
    ASSERT_TRUE(RunProcedureOver(context, QStringLiteral("2"), note.id, date));
    billedWhole();
}

// "Parametri azienda" of each demonstration company: every coded parameter
// names a row of its table, and the clients' account is left with Tab as
// stored. A value no longer in its table is left by "Esci" without a word.
TEST_P(OfficeRoadOnScreen, TheDemonstrationParametersAgreeWithTheirTables) {
    for (const char* code : {"DEMO", "DEMO_P"}) {
        SCOPED_TRACE(code);
        if (QLatin1String(code) == QLatin1String("DEMO")) login();
        else {
            host_.logins = {{QStringLiteral("Administrator"), QStringLiteral("DEMO_P")}};
            ASSERT_TRUE(session_->RestartSession());
        }
        ASSERT_TRUE(ShowActive(window_));
        auto* options = qobject_cast<frmOptions*>(open(QStringLiteral("contab\\parametri")));
        ASSERT_NE(options, nullptr);
        const qsizetype before = prompter_.shown.size();
        QWidget* clients = options->control(QStringLiteral("txt(0)"));
        ClickAt(clients);
        ASSERT_TRUE(WaitUntil([clients] { return clients->hasFocus(); }));
        QTest::keyClick(clients, Qt::Key_Tab);
        Settle();
        EXPECT_FALSE(clients->hasFocus()) << "Tab leaves the stored account";
        EXPECT_TRUE(options->DataOK()) << shownSince(before).toStdString();
        EXPECT_EQ(shownSince(before), QString());
        closeAll();
    }
    // An account removed from the chart: the field shows it, Esci leaves.
    company().execute(QStringLiteral("UPDATE Ditta SET DtContoFornitori = '9999'"));
    auto* options = qobject_cast<frmOptions*>(open(QStringLiteral("contab\\parametri")));
    ASSERT_NE(options, nullptr);
    const QPointer<frmOptions> shown(options);
    const qsizetype before = prompter_.shown.size();
    ClickAt(options->control(QStringLiteral("txt(1)")));
    Settle();
    ClickAt(ButtonOf(options, QStringLiteral("&Esci")));
    Settle();
    EXPECT_TRUE(!shown || !shown->isVisible()) << "left by Esci";
    EXPECT_EQ(shownSince(before), QString());
}

// A stored code typed over a new record holding typed data: asked before it
// is loaded; "No" keeps the data with the cursor in the code, and nothing is saved.
TEST_P(OfficeRoadOnScreen, AStoredCodeTypedOverANewRecordAsksBeforeTheTypedDataGo) {
    login();
    ASSERT_TRUE(ShowActive(window_));
    for (const auto& [menuKey, table, condition] :
         {std::tuple{"archivi\\clienti", "TbClient", "cmclcodcli = '000001'"},
          std::tuple{"archivi\\anag_x", "Anagrafiche", "TipoAnag = 'X' AND CodAnag = '000001'"}}) {
        SCOPED_TRACE(menuKey);
        const auto stored = [&] {
            db::Recordset r = company().query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(condition)));
            QStringList values;
            for (int i = 0; i < r.fieldCount(); ++i) values << forms::DisplayText(r.value(i));
            return values;
        };
        const QStringList storedBefore = stored();
        ASSERT_FALSE(storedBefore.isEmpty());
        QWidget* form = open(QString::fromLatin1(menuKey));
        ASSERT_NE(form, nullptr);
        ASSERT_NO_FATAL_FAILURE(typeField(form, QStringLiteral("txt(0)"), FieldOf(form, QStringLiteral("txt(0)"))->property("text").toString()));
        ASSERT_NO_FATAL_FAILURE(typeField(form, QStringLiteral("txt(1)"), QStringLiteral("NUOVO STUDIO ASSOCIATO")));
        QWidget* key = FieldOf(form, QStringLiteral("txt(0)"));
        TypeInto(key, QStringLiteral("000001"));
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::No};
        ClickAt(ButtonOf(form, QStringLiteral("&Conferma")));
        Settle();
        prompter_.answers.clear();
        const QStringList shown = prompter_.since(before);
        ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(shown.first().contains(QStringLiteral("000001"))) << shown.first().toStdString();
        EXPECT_EQ(forms::DisplayText(forms::ControlValue(FieldOf(form, QStringLiteral("txt(1)")))),
                  QStringLiteral("NUOVO STUDIO ASSOCIATO"));
        EXPECT_TRUE(key->hasFocus() || key->isAncestorOf(QApplication::focusWidget())) << "the cursor in the code";
        EXPECT_EQ(stored(), storedBefore) << "the stored record as it was";
        closeAll();
    }
}

// "Amministratori" has no print: its "Stampa" is disabled, on a stored record too.
TEST_P(OfficeRoadOnScreen, TheAdministratorsPrintIsDisabledWhereNothingPrints) {
    login();
    ASSERT_TRUE(ShowActive(window_));
    QWidget* form = open(QStringLiteral("archivi\\anag_a\\000001"));
    ASSERT_NE(form, nullptr);
    QPushButton* print = ButtonOf(form, QStringLiteral("&Stampa"));
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isEnabled());
    closeAll();
}

// The demonstration's first invoice opened by its key, "Genera XML..."
// clicked, `folder` typed in the export window (when given) and "&Genera"
// clicked with `answers` queued: the texts shown meanwhile, and the folder
// the window proposed in `proposed`.
QStringList OfficeRoadOnScreen::exportInvoice(const QString& folder, std::deque<PromptAnswer> answers,
                                              QString* proposed) {
    QStringList shown;
    const db::Recordset invoice = company().query(
        QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE TipoDoc = 'FATT' ORDER BY Numero"));
    EXPECT_FALSE(invoice.isEmpty());
    auto* doc = qobject_cast<frmDoc*>(open(QStringLiteral("documenti\\fatt\\%1\\\\%2")
                                               .arg(app().context().AnnoEsercizio)
                                               .arg(invoice.integer(QStringLiteral("NumDoc")))));
    EXPECT_NE(doc, nullptr);
    if (!doc) return shown;
    // The demonstration's invoice is of a blocked client: the save before the export asks to go on.
    const qsizetype opening = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes};
    ClickAt(doc->button(documents::doc_detail::GeneraXml));
    Settle();
    prompter_.answers.clear();
    documents::frmDocFTEL* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<documents::frmDocFTEL*>(w); d && d->isVisible()) dialog = d;
    EXPECT_NE(dialog, nullptr) << "the export window: " << shownSince(opening).toStdString();
    if (!dialog) return shown;
    if (proposed) *proposed = dialog->folderField()->text();
    if (!folder.isEmpty()) TypeInto(dialog->folderField(), folder);
    dialog->openAtEnd()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog->openAtEnd(), Qt::Key_Space);  // "Apri cartella al termine" off
    EXPECT_FALSE(dialog->openAtEnd()->isChecked());
    const qsizetype before = prompter_.shown.size();
    prompter_.answers = std::move(answers);
    ClickAt(dialog->button(0));  // "&Genera"
    Settle();
    prompter_.answers.clear();
    shown = prompter_.since(before);
    dialog->close();
    closeAll();
    return shown;
}

// "Genera XML..." again on an invoice whose file is still in the work folder:
// asked first, naming that file and where it is; "No" writes nothing; "Sì"
// leaves one file of the invoice waiting, the earlier one moved aside (not
// deleted) and the move in the log. Exported then to a second folder, the
// file still in the first is asked about and moved aside there.
TEST_P(OfficeRoadOnScreen, AnInvoiceExportedAgainLeavesOneFileOfItWaitingToBeSent) {
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    const db::Recordset invoice = company().query(QStringLiteral(
        "SELECT Esercizio, Numero, NumDoc FROM MovMagTestata WHERE TipoDoc = 'FATT' ORDER BY Numero"));
    ASSERT_FALSE(invoice.isEmpty());
    const QDir work(host::Host().EinvoiceWorkFolder());
    ASSERT_TRUE(work.exists()) << work.path().toStdString();
    const auto waiting = [](const QDir& dir) { return dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name); };
    const QString stillThere = QStringLiteral(", ancora nella cartella ") + QDir::toNativeSeparators(work.absolutePath());
    const QStringList before = waiting(work);
    exportInvoice(work.absolutePath(), {});
    const QStringList once = waiting(work);
    ASSERT_EQ(once.size(), before.size() + 1) << once.join(QStringLiteral(", ")).toStdString();
    QString first;
    for (const QString& f : once)
        if (!before.contains(f)) first = f;

    QStringList shown = exportInvoice(work.absolutePath(), {PromptAnswer::No});
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(first + stillThere)) << shown.first().toStdString();
    EXPECT_EQ(waiting(work), once) << "No: nothing written";

    shown = exportInvoice(work.absolutePath(), {PromptAnswer::Yes});
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(first)) << shown.first().toStdString();
    const QStringList twice = waiting(work);
    ASSERT_EQ(twice.size(), once.size()) << twice.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(twice.contains(first)) << "one file of the invoice waits";
    QString second;
    for (const QString& f : twice)
        if (!once.contains(f)) second = f;
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("Sostituiti/") + first))) << "moved aside, not deleted";
    const db::Recordset logged = company().query(
        QStringLiteral("SELECT log FROM LOG WHERE Tipo = 'DOC' AND Operazione = 'DOCFTELSOST' AND RifN1 = ? AND RifN2 = ?"),
        {invoice.value(QStringLiteral("Esercizio")), invoice.value(QStringLiteral("Numero"))});
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.text(QStringLiteral("log")).contains(first) && logged.text(QStringLiteral("log")).contains(second))
        << logged.text(QStringLiteral("log")).toStdString();

    // To a second folder: the file still in the first is asked about, and moved aside where it is.
    QTemporaryDir other;
    shown = exportInvoice(other.path(), {PromptAnswer::Yes});
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(second + stillThere)) << shown.first().toStdString();
    EXPECT_EQ(waiting(QDir(other.path())).size(), 1) << shownSince(0).toStdString();
    EXPECT_FALSE(waiting(work).contains(second)) << "one file of the invoice waits";
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("Sostituiti/") + second)));
}

// The demonstration's work folder is stored relative, under the company's
// folder: the export window proposes the folder the export writes into, and
// exporting there keeps the stored value as it was.
TEST_P(OfficeRoadOnScreen, TheExportWindowProposesTheFolderTheExportWritesInto) {
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    const auto stored = [&] {
        return company()
            .query(QStringLiteral("SELECT Valore FROM AziendaCFG WHERE Parametro = 'FTELFolderOUTTmp'"))
            .text(QStringLiteral("Valore"));
    };
    const QString relative = stored();
    ASSERT_TRUE(QDir::isRelativePath(relative)) << relative.toStdString();
    const QDir work(host::Host().EinvoiceWorkFolder());
    ASSERT_TRUE(work.exists()) << work.path().toStdString();
    ASSERT_NE(work.absolutePath(), QDir(relative).absolutePath()) << "the company's folder is not the working one";
    const qsizetype before = work.entryList({QStringLiteral("*.xml")}, QDir::Files).size();
    QString proposed;
    const QStringList shown = exportInvoice(QString(), {PromptAnswer::Yes}, &proposed);
    EXPECT_EQ(proposed, work.absolutePath()) << shownSince(0).toStdString();
    EXPECT_EQ(work.entryList({QStringLiteral("*.xml")}, QDir::Files).size(), before + 1) << shown.join(" | ").toStdString();
    EXPECT_EQ(stored(), relative);
}

VELMARP_ON_BOTH_ENGINES(OfficeRoadOnScreen);

}  // namespace
}  // namespace velmarp::test
