// The batch e-mailing of documents as PDF through "zaru\docpdf", offscreen,
// against the local SMTP test server: what each message says and carries,
// the send log of the messages the server took and only those, the list
// reloaded without them, the debug recipient, the stop request and the
// refusals before anything is printed.
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

#include "Catalogues.h"
#include "EinvoiceCommands.h"
#include "ProgramHost.h"
#include "call/cReport.h"
#include "collections/CollectionsDatabase.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "db/schema/DatabaseCreation.h"
#include "dispatch/Dispatcher.h"
#include "grid/DataGrid.h"
#include "mail/Mailer.h"
#include "pdfsend/frmDocPdfSend.h"
#include "secrets/FileSecretStore.h"
#include "support/FieldLeaving.h"
#include "support/LocalServer.h"
#include "support/PdfText.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::test {
namespace {

class MailHost : public host::ProgramHost {
public:
    db::Connection* connection = nullptr;
    reports::cReport* report = nullptr;
    QString debugRecipient;
    // Called on each DOCPRINT event, so a test can look at the window, or press its buttons, in
    // the middle of a send.
    std::function<void()> onPrint;
    std::function<bool(const QString&)> run;
    db::Connection* CompanyConnection() override { return connection; }
    reports::cReport* ReportObject() override { return report; }
    // Every command key gets the same FULL rights, so no test depends on a rights table.
    QStringList KeyRights(const QString&) override { return {QStringLiteral("FULL"), {}, {}}; }
    // With no function set this answers false; SetUp points it at the dispatcher, so commands run
    // by the program take the same route as those run by a test.
    bool RunCommand(const QString& key) override { return run && run(key); }
    QString UserMailAddress() override { return QStringLiteral("studio@example.it"); }
    QString DebugMailRecipient() override { return debugRecipient; }
    // The hook only observes: it returns NoExtensionAnswered in every case, so the normal print
    // goes on after onPrint. An empty event list is harmless, because value(0) then gives an
    // invalid QVariant whose text is empty.
    int RaiseHook(const QVariantList& event, QVariant*) override {
        if (event.value(0).toString() == QLatin1String("DOCPRINT") && onPrint) onPrint();
        return host::NoExtensionAnswered;
    }
};

// Each test runs against a fresh database of the engine given as parameter, a local SMTP server
// and a scripted prompter. SetUp joins them through the global program host and lookup connection;
// the helpers below read the grid, the server's spool folder and the send log, so a test can
// compare what was shown, sent and recorded.
class DocPdfSendWindow : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so a server that did not start is
        // reported once with its own error. TearDown still runs.
        ASSERT_TRUE(smtp_.started()) << smtp_.error().toStdString();
        db::Connection& c = db_.connection();
        db::CreateSessionWorkTables(c, schema::CompanyCatalogue());
        c.execute("UPDATE Ditta SET DtDenominazione = 'Studio Bianchi'");
        // One client for each outcome: the first address is accepted, the second is on the
        // server's refuse list, and the third is empty, which stops a send before printing.
        c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclemail) VALUES ('000001', 'Rossi Srl', "
                  "'rossi@example.it'), ('000002', 'Gialli Spa', 'rifiutato@example.it'), ('000003', 'Neri Snc', '')");
        c.execute("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str50a, Str255) VALUES "
                  "('FATT', 'REPORT', '1', 'Fattura', 'doc.fattura.rpt')");
        // Str255 is the subject template and memo1 the body. The placeholders are written in
        // different cases on purpose: {tipodocumento} and {TipoDocumento} must both become
        // "Fattura".
        c.execute("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, Str255, memo1) VALUES ('FATT', 'DOC', '1', "
                  "'Invio {tipodocumento} n. {NumeroDoc} del {DataDoc}', 'Gentile cliente, {TipoDocumento} "
                  "{NumeroDoc}.\r\n{InfoAzienda}')");
        // Documents 1 and 3 share client 000001, and only document 3 is dated after March. The
        // date filter and the client filter tests both rest on this.
        db_.storeDocument({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}, "FATT", "EUR", "1", "000001"});
        db_.storeDocument({2, QDate(2026, 3, 10), "RD", {{"1", "200", "22"}}, "FATT", "EUR", "1", "000002"});
        db_.storeDocument({3, QDate(2026, 4, 15), "RD", {{"1", "300", "22"}}, "FATT", "EUR", "1", "000001"});
        db_.storeDocument({4, QDate(2026, 3, 20), "RD", {{"1", "400", "22"}}, "FATT", "EUR", "1", "000003"});
        // Series B moves document 2 behind the ones without a series, giving the order 1, 3, 4, 2,
        // and shows up in its file name as "2026-B0002".
        c.execute("UPDATE MovMagTestata SET SerieDoc = 'B' WHERE Numero = 2");

        MailSettings settings;
        settings.timeoutSeconds = 20;
        // The sender address must equal the one MailHost returns as the user's, and TLS is off
        // because the server is started with "--tls none".
        settings.accounts.push_back({QStringLiteral("studio@example.it"), QStringLiteral("Studio Bianchi"),
                                     QStringLiteral("127.0.0.1"), smtp_.port(), MailTlsMode::None, QString()});
        mailer_ = std::make_unique<Mailer>(settings, secrets_);
        report_ = reports::CreateReportObject(c, db_.database().settings().path, mailer_.get(), nullptr);
        host_.connection = &c;
        host_.report = report_.get();
        host_.run = [this](const QString& key) { return dispatcher_.RunCommand(key); };
        host_.Session().UserName = QStringLiteral("mario");
        host_.Session().IDPC = QStringLiteral("PC1");
        host_.Session().DesAzienda = QStringLiteral("Studio Bianchi");
        // The host and the lookup connection are process-wide, so both are set before a window is
        // opened and cleared again in TearDown.
        host::SetProgramHost(&host_);
        db::SetLookupConnection(&c);
        RegisterEinvoiceCommands(dispatcher_);
    }
    void TearDown() override {
        // The windows go first, while the host and the connection they use are still set.
        // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the
        // loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmDocPdfSend*>(w)) delete f;
        db::SetLookupConnection(nullptr);
        host::SetProgramHost(nullptr);
    }

    frmDocPdfSend& open() {
        // The window is opened by its command key and then fetched with OpenDocPdfSend(). The
        // checks are EXPECT because ASSERT needs a function returning void. The type is passed in
        // lower case to show that it is accepted; the field holds "FATT".
        EXPECT_TRUE(dispatcher_.RunCommand(QStringLiteral("zaru\\docpdf")));
        frmDocPdfSend* w = OpenDocPdfSend();
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->setDocumentType(QStringLiteral("fatt")));
        return *w;
    }
    // The registration numbers of the rows shown, in order.
    static std::vector<long long> shown(frmDocPdfSend& w) {
        // Goes through the display rows, since their order is part of what is tested, and turns
        // each into its data row before reading, because arrayValue counts data rows. Rows hidden
        // by a filter are left out.
        std::vector<long long> out;
        DataGrid& g = *w.grid();
        for (int r = 0; r < g.displayRowCount(); ++r)
            if (!g.isRowHidden(r)) out.push_back(g.arrayValue(g.rowDataIndex(r), PdfNumero).toInt());
        return out;
    }
    // The display row of a document; -1 when it is not listed.
    static int rowOf(frmDocPdfSend& w, long long numero) {
        // Unlike shown(), this also finds rows hidden by a filter.
        DataGrid& g = *w.grid();
        for (int r = 0; r < g.displayRowCount(); ++r)
            if (g.arrayValue(g.rowDataIndex(r), PdfNumero).toInt() == numero) return r;
        return -1;
    }
    // Reads the client name cell through the model, so colour and font are seen as a view would
    // get them. The document must be in the list.
    static QVariant look(frmDocPdfSend& w, long long numero, int role) {
        return w.grid()->model()->data(w.grid()->model()->index(rowOf(w, numero), PdfRagSoc), role);
    }
    // Works on the data rows, so a document hidden by a filter can be ticked too, which a click
    // could not do. A number that is not listed changes nothing.
    static void tick(frmDocPdfSend& w, long long numero, bool on) {
        DataGrid& g = *w.grid();
        for (int r = 0; r < g.dataRowCount(); ++r)
            if (g.arrayValue(r, PdfNumero).toInt() == numero) g.setArrayValue(r, PdfSelected, Value(on));
    }
    // The server writes each accepted message as a numbered file, starting from 1.json. A missing
    // file gives an empty object, so the comparison fails with a readable difference.
    QJsonObject message(int n) const {
        QFile f(spool_.filePath(QStringLiteral("%1.json").arg(n)));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    // Counts only accepted messages: a refused one leaves no file in the spool.
    int messages() const { return int(QDir(spool_.path()).entryList({"*.json"}, QDir::Files).size()); }
    // "IDRec recipient" of every send-log row.
    std::vector<std::string> log() {
        // The join replaces the internal IDRec with the document's Numero, so the expected values
        // can be written by hand. Rows come out by number, not in the order they were sent.
        std::vector<std::string> out;
        db::Recordset rs = db_.connection().query(
            "SELECT h.Numero, l.InviatoA FROM Doc_MailLOG l JOIN MovMagTestata h ON h.ID = l.IDRec "
            "WHERE l.Tipo = 'MAIL' ORDER BY h.Numero");
        for (; !rs.eof(); rs.moveNext())
            out.push_back(std::to_string(rs.integer("Numero")) + " " + rs.text("InviatoA").toStdString());
        return out;
    }

    // Member order matters from here on. The spool folder comes before the server that is given
    // its path, and is therefore also destroyed after it.
    QTemporaryDir spool_;
    // "--refuse" turns an address down every time, while each address under "--refuse-once" is
    // turned down the first time and accepted afterwards. The three names stand for the three
    // answers tried in the retry test.
    LocalServer smtp_{QStringLiteral("smtp_server.py"),
                      {QStringLiteral("--spool"), spool_.path(), QStringLiteral("--tls"), QStringLiteral("none"),
                       QStringLiteral("--refuse"), QStringLiteral("rifiutato@example.it"), QStringLiteral("--refuse-once"),
                       QStringLiteral("interrompi@example.it,ignora@example.it,riprova@example.it")}};
    CollectionsDatabase db_{GetParam()};
    QTemporaryDir secretsDir_;
    // Declared before the mailer, which is built with it; likewise the mailer comes before the
    // report object, which receives it as a plain pointer.
    FileSecretStore secrets_{secretsDir_.path()};
    std::unique_ptr<Mailer> mailer_;
    std::unique_ptr<reports::cReport> report_;
    MailHost host_;
    Dispatcher dispatcher_{[this](const QString& key) { return host_.KeyRights(key); }};
    ScriptedPrompter prompts_;
};

TEST_P(DocPdfSendWindow, SendsTheTickedVisibleDocumentsAndLogsOnlyWhatTheServerTook) {
    frmDocPdfSend& w = open();
    EXPECT_EQ(w.typeDescription()->text(), "Fattura");
    // Document 3 of 15 April comes before document 4 of 20 March: within a year and a series the
    // number decides, not the date.
    EXPECT_EQ(shown(w), (std::vector<long long>{1, 3, 4, 2}));  // by year, series, number
    EXPECT_EQ(look(w, 4, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));  // no address
    EXPECT_FALSE(look(w, 1, Qt::ForegroundRole).isValid());

    // Nothing ticked.
    prompts_.answer(PromptAnswer::Ok);
    w.button(0)->click();
    EXPECT_EQ(prompts_.asked().back().text, "E' necessario selezionare almeno un documento da elaborare!");

    // Up to 31 March: select all ticks only what the filter shows.
    w.field(1)->setText("31/03/2026");
    LeaveField(w.field(1));
    EXPECT_EQ(shown(w), (std::vector<long long>{1, 4, 2}));
    // Document 3 is hidden by the date, so the status line counts three documents, not four.
    w.button(5)->click();
    EXPECT_EQ(w.statusLine()->text(), "Numero documenti: 3  -  Documenti selezionati: 3");

    // A client without an address stops the send before any print.
    prompts_.answer(PromptAnswer::Ok);
    w.button(0)->click();
    EXPECT_EQ(prompts_.asked().back().text, "Impostare un indirizzo E-Mail valido per il cliente 'Neri Snc'");
    EXPECT_EQ(messages(), 0);

    // Without it: the server takes the first message and refuses the second.
    tick(w, 4, false);
    tick(w, 3, true);  // hidden by the date filter: neither counted nor sent
    // The answers are queued in the order the prompts will come: the question before the send, the
    // mail error for document 2, then what to do with that document.
    prompts_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok).answer(PromptAnswer::Ignore);
    // Counting from here pins the number of prompts, so an extra or a missing one fails the test
    // before the texts are compared.
    const size_t before = prompts_.asked().size();
    w.button(0)->click();
    ASSERT_EQ(prompts_.asked().size(), before + 3);
    EXPECT_EQ(prompts_.asked()[before].text, "Procedere con l'invio via E-mail dei 2 documenti selezionati?");
    // Only the beginning and the end are compared; the text between them is left open.
    EXPECT_TRUE(prompts_.asked()[before + 2].text.startsWith("Errore durante la stampa ed invio del documento "));
    EXPECT_TRUE(prompts_.asked()[before + 2].text.endsWith(
        "Fattura 2026-B0002.pdf.\r\nRiprova: invia di nuovo il documento; Ignora: passa al successivo; Interrompi: "
        "termina l'invio."));
    EXPECT_EQ(prompts_.asked()[before + 2].buttons, PromptButtons::AbortRetryIgnore);
    // Escape must end the send, not skip the document or send it again.
    EXPECT_EQ(prompts_.asked()[before + 2].escapeAnswer, PromptAnswer::Abort);
    ASSERT_EQ(messages(), 1);
    const QJsonObject m = message(1);
    // The template filled in for document 1: type "Fattura", number 1, and 2 March 2026 written as
    // day/month/year.
    EXPECT_EQ(m.value("subject").toString(), "Invio Fattura n. 1 del 02/03/2026");
    EXPECT_EQ(m.value("rcpt_tos").toArray(), QJsonArray({"rossi@example.it"}));
    // The first part is the body text and the second the PDF, both in base64 in the spool file.
    const QJsonArray parts = m.value("parts").toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QByteArray::fromBase64(parts[0].toObject().value("data").toString().toLatin1()),
              "Gentile cliente, Fattura 1.\r\nStudio Bianchi");
    EXPECT_EQ(parts[1].toObject().value("filename").toString(), "Fattura 2026-0001.pdf");
    // PdfText reads from a file, so the attachment is written out and closed first, which flushes
    // it. Without a text extraction tool the content check is left out, and the rest of the test
    // still counts.
    QTemporaryDir out;
    QFile pdf(out.filePath("a.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(QByteArray::fromBase64(parts[1].toObject().value("data").toString().toLatin1()));
    pdf.close();
    if (!PdfTextTool().isEmpty()) EXPECT_TRUE(PdfText(pdf.fileName()).contains("Rossi Srl"));

    EXPECT_EQ(log(), (std::vector<std::string>{"1 rossi@example.it"}));
    // Reloaded: the document sent is gone, the filter still applies.
    EXPECT_EQ(shown(w), (std::vector<long long>{4, 2}));
    // Document 1 returns because it has a log row; document 3 stays away, as its date is still
    // past the filter.
    w.includeSent()->setChecked(true);
    EXPECT_EQ(shown(w), (std::vector<long long>{1, 4, 2}));

    // The list menu: what the send log says of the current document.
    w.grid()->setCurrentCell(rowOf(w, 1), PdfRagSoc);
    prompts_.answer(PromptAnswer::Ok);
    w.listMenuAction(QStringLiteral("infomail"));
    EXPECT_TRUE(prompts_.asked().back().text.contains("Dall'utente mario\r\nMittente: studio@example.it\r\n"
                                                      "Destinatario: rossi@example.it"))
        << prompts_.asked().back().text.toStdString();
}

// Adds a second fiscal year with one document, 5, and checks that it appears only while the
// all-years option is on and disappears again when it is turned off.
TEST_P(DocPdfSendWindow, TheListHoldsTheSessionsFiscalYearAndEveryYearOnRequest) {
    db::Connection& c = db_.connection();
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) VALUES (2, 2025, ?, ?, 'EUR')",
              {Value(QDate(2025, 1, 1)), Value(QDate(2025, 12, 31))});
    c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, TipoControparte, Contropartita, "
              "Stato) VALUES (2, 5, 'FATT', 9, ?, 'C', '000002', 0)",
              {Value(QDate(2025, 5, 5))});
    // Set before the window opens, because the first list already depends on the session's year.
    host_.Context().Esercizio = 1;
    frmDocPdfSend& w = open();
    EXPECT_EQ(shown(w), (std::vector<long long>{1, 3, 4, 2}));
    w.allYears()->setChecked(true);
    EXPECT_EQ(shown(w), (std::vector<long long>{5, 1, 3, 4, 2}));  // 2025 before 2026
    // The document row holds only the client code 000002, so the name shown has to come from the
    // client table.
    EXPECT_EQ(look(w, 5, Qt::DisplayRole).toString(), QStringLiteral("Gialli Spa"));
    w.allYears()->setChecked(false);
    EXPECT_EQ(shown(w), (std::vector<long long>{1, 3, 4, 2}));
}

// The stop is pressed from inside the print of the first document. That document is still
// finished, sent and logged, while the second ticked one is never printed.
TEST_P(DocPdfSendWindow, DebugRecipientGetsEveryMessageAndAStopEndsTheRunAfterTheCurrentOne) {
    host_.Session().DebugMode = true;
    host_.debugRecipient = QStringLiteral("prove@example.it");
    frmDocPdfSend& w = open();
    tick(w, 1, true);
    tick(w, 3, true);
    int prints = 0;
    bool waitingInItalics = false;
    host_.onPrint = [&] {
        // Only the first print asks to stop. Should a second one happen, it is merely counted, and
        // the check on prints then fails.
        if (++prints > 1) return;
        waitingInItalics = look(w, 3, Qt::FontRole).value<QFont>().italic();
        w.button(2)->click();  // "&Interrompi invio..." while the first one prints
    };
    // The first Yes starts the send, the second confirms the stop.
    prompts_.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes);
    w.button(0)->click();
    EXPECT_EQ(prompts_.asked().back().text, "Interrompere l'invio in corso?");
    EXPECT_EQ(prints, 1);
    EXPECT_TRUE(waitingInItalics) << "the documents waiting to be sent";
    ASSERT_EQ(messages(), 1);
    EXPECT_EQ(message(1).value("rcpt_tos").toArray(), QJsonArray({"prove@example.it"}));
    // The log holds the address really used, not the client's, and document 1 counts as sent and
    // leaves the list.
    EXPECT_EQ(log(), (std::vector<std::string>{"1 prove@example.it"}));
    EXPECT_EQ(shown(w), (std::vector<long long>{3, 4, 2}));
    EXPECT_FALSE(w.sending());
}

// SetUp gives NC no report row. The type itself is accepted by the window, and the refusal comes
// only with the send button. Nothing is ticked here, yet the message is about the report and not
// about the empty selection.
TEST_P(DocPdfSendWindow, ATypeWithoutAReportIsRefusedAtConfirm) {
    frmDocPdfSend& w = open();
    EXPECT_TRUE(w.setDocumentType(QStringLiteral("NC")));
    prompts_.answer(PromptAnswer::Ok);
    w.button(0)->click();
    EXPECT_TRUE(prompts_.asked().back().text.contains("non ha un report di stampa"));
    EXPECT_EQ(messages(), 0);
}

// The send keeps the documents ticked when it started: a reload asked for
// while it runs (the list option, another type) is not done, and the
// messages go to exactly those documents, printed with the first layout.
TEST_P(DocPdfSendWindow, AReloadAskedDuringTheSendChangesNeitherTheDocumentsSentNorTheirLayout) {
    db::Connection& c = db_.connection();
    // Gives document 2 an address the server accepts, so both ticked documents can go out.
    c.execute("UPDATE TbClient SET cmclemail = 'gialli@example.it' WHERE cmclcodcli = '000002'");
    // Document 3 was sent before: listed only with "Includi elementi già inviati".
    c.execute("INSERT INTO Doc_MailLOG (IDRec, Tipo, InviatoIl, InviatoDa, InviatoA, " +
                  c.dialect().identifier("User") + ") SELECT ID, 'MAIL', ?, 'a', 'b', 'c' FROM MovMagTestata "
              "WHERE Numero = 3",
              {Value(QDateTime(QDate(2026, 4, 16), QTime(9, 0)))});
    for (const bool typeChange : {false, true}) {
        SCOPED_TRACE(typeChange ? "another type" : "the list option");
        frmDocPdfSend& w = open();
        // Each pass starts with the option off, whatever the pass before left behind.
        w.includeSent()->setChecked(false);
        ASSERT_EQ(shown(w), (std::vector<long long>{1, 4, 2}));
        tick(w, 1, true);
        tick(w, 2, true);
        bool lockedWhileSending = false;
        // A zero timer fires only when events are processed, which here happens inside the click
        // below, while the send is running. The flag starts false, so it also proves that the
        // timer fired in time.
        QTimer::singleShot(0, [&] {
            lockedWhileSending = !w.field(6)->isEnabled() && !w.includeSent()->isEnabled() && w.sending();
            // Disabled controls stop the user but not a call from code, so the change is asked for
            // directly to reach the window's own guard.
            if (typeChange) w.setDocumentType(QStringLiteral("NC"));
            else w.includeSent()->setChecked(true);
        });
        // The spool is not emptied between the passes: the first one yields messages 1 and 2, the
        // second 3 and 4.
        const int first = messages();
        prompts_.answer(PromptAnswer::Yes);
        w.button(0)->click();
        EXPECT_TRUE(lockedWhileSending);
        ASSERT_EQ(messages(), first + 2);
        EXPECT_EQ(message(first + 1).value("rcpt_tos").toArray(), QJsonArray({"rossi@example.it"}));
        EXPECT_EQ(message(first + 2).value("rcpt_tos").toArray(), QJsonArray({"gialli@example.it"}));
        // The file name still carries the type and series of the document as ticked, although
        // another type was asked for in the second pass.
        EXPECT_EQ(message(first + 2).value("parts").toArray()[1].toObject().value("filename").toString(),
                  "Fattura 2026-B0002.pdf");
        EXPECT_EQ(w.field(6)->text(), "FATT");
        EXPECT_TRUE(w.field(6)->isEnabled() && w.includeSent()->isEnabled());
        // Puts documents 1 and 2 back on the list for the next pass. The row of document 3 stays,
        // because its absence from the list is part of the check.
        c.execute("DELETE FROM Doc_MailLOG WHERE IDRec IN (SELECT ID FROM MovMagTestata WHERE Numero IN (1, 2))");
    }
}

// A document the server refuses once: Riprova sends it again, Ignora goes on
// with the next and leaves it waiting, Interrompi ends the send.
TEST_P(DocPdfSendWindow, AFailedDocumentIsRetriedIgnoredOrEndsTheSend) {
    db::Connection& c = db_.connection();
    // With an address for client 000003, document 4 can be sent, so it shows whether the run went
    // on after document 1 failed.
    c.execute("UPDATE TbClient SET cmclemail = 'neri@example.it' WHERE cmclcodcli = '000003'");
    frmDocPdfSend& w = open();
    auto sendFirstAndFourth = [&](const char* address, PromptAnswer answer) {
        // The address is changed first and the list loaded again afterwards, so that the send
        // works with the new one. Each case needs an address of its own, since the server refuses
        // each only once.
        c.execute("UPDATE TbClient SET cmclemail = ? WHERE cmclcodcli = '000001'", {Value(QString(address))});
        w.CaricaDocumenti();
        tick(w, 1, true);
        tick(w, 4, true);
        // The question, the mail error, then what to do with the document.
        prompts_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok).answer(answer);
        const size_t before = prompts_.asked().size();
        w.button(0)->click();
        // Three prompts in all: after Ignore, document 4 must go through without asking anything.
        EXPECT_EQ(prompts_.asked().size(), before + 3);
        EXPECT_TRUE(prompts_.asked().back().text.contains("Fattura 2026-0001.pdf")) << prompts_.asked().back().text.toStdString();
    };

    // Document 4 was ticked as well, but Abort comes before its turn, so nothing is sent or
    // logged.
    sendFirstAndFourth("interrompi@example.it", PromptAnswer::Abort);
    EXPECT_EQ(messages(), 0);
    EXPECT_TRUE(log().empty());

    // Stays at -1 if the status was never sampled, so the check also fails when document 4 is not
    // printed.
    int statusAfterIgnore = -1;
    host_.onPrint = [&] {
        const int row = rowOf(w, 1);
        // The hook runs for both prints, but only at the second is the latest prompt the one about
        // the failed document. What is read is thus the status of document 1 after Ignore, while
        // document 4 is being printed.
        if (row >= 0 && prompts_.asked().back().buttons == PromptButtons::AbortRetryIgnore)
            statusAfterIgnore = int(w.grid()->arrayValue(w.grid()->rowDataIndex(row), PdfStatus).toInt());
    };
    sendFirstAndFourth("ignora@example.it", PromptAnswer::Ignore);
    host_.onPrint = nullptr;
    EXPECT_EQ(statusAfterIgnore, 1);
    ASSERT_EQ(messages(), 1);
    EXPECT_EQ(message(1).value("rcpt_tos").toArray(), QJsonArray({"neri@example.it"}));
    EXPECT_EQ(log(), (std::vector<std::string>{"4 neri@example.it"}));

    c.execute("UPDATE TbClient SET cmclemail = 'riprova@example.it' WHERE cmclcodcli = '000001'");
    w.CaricaDocumenti();
    // Document 4 has been logged and is no longer listed, so only document 1 is ticked. Its first
    // attempt is refused, and Retry makes the second one, which the server takes.
    tick(w, 1, true);
    prompts_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok).answer(PromptAnswer::Retry);
    w.button(0)->click();
    ASSERT_EQ(messages(), 2);
    EXPECT_EQ(message(2).value("rcpt_tos").toArray(), QJsonArray({"riprova@example.it"}));
    EXPECT_EQ(log(), (std::vector<std::string>{"1 riprova@example.it", "4 neri@example.it"}));
}

TEST_P(DocPdfSendWindow, ASetUpErrorIsReportedUnderTheSendAndNothingIsSent) {
    // Names a report file that does not exist, so the failure comes from the set-up of the send
    // and not from a single document.
    db_.connection().execute("UPDATE TipiDocExt SET Str255 = 'manca.rpt' WHERE Tipo = 'REPORT'");
    frmDocPdfSend& w = open();
    tick(w, 1, true);
    // The question, the report lookup's own notice, then the error of the send.
    prompts_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    const size_t before = prompts_.asked().size();
    w.button(0)->click();
    ASSERT_EQ(prompts_.asked().size(), before + 3);
    EXPECT_EQ(prompts_.asked().back().title, "Invio documenti PDF via Mail");
    EXPECT_TRUE(prompts_.asked().back().text.contains("Report di stampa non trovato!"));
    EXPECT_EQ(messages(), 0);
    // The error must also leave the window usable: the sending state is over and the controls
    // locked during a send are enabled again.
    EXPECT_FALSE(w.sending());
    EXPECT_TRUE(w.button(0)->isEnabled() && w.field(6)->isEnabled() && w.includeSent()->isEnabled());
}

// Client codes are typed as short as the mask allows and numbers with
// thousands points: both are filtered as the list holds them.
TEST_P(DocPdfSendWindow, ClientCodesTakeTheMaskAndNumbersArePlainDigits) {
    // Six zeros as the mask: a code typed as "1" is filled up to "000001", the form in which the
    // clients are stored.
    host_.Context().MaskCli = QStringLiteral("000000");
    frmDocPdfSend& w = open();
    // Both ends of the client range get the same code, which leaves only documents 1 and 3.
    for (int field : {4, 5}) {
        w.field(field)->setText("1");
        LeaveField(w.field(field));
        EXPECT_EQ(w.field(field)->text(), "000001");
    }
    EXPECT_EQ(shown(w), (std::vector<long long>{1, 3}));
    // The point is a thousands separator, so the limit becomes 1200 and both documents stay. Read
    // as the decimal 1.2, it would have dropped document 3.
    w.field(3)->setText("1.200");
    LeaveField(w.field(3));
    EXPECT_EQ(w.field(3)->text(), "1200");
    EXPECT_EQ(shown(w), (std::vector<long long>{1, 3}));
}

// Creates every test above once for each of the two database engines, passed to the fixture as its
// parameter.
VELMARP_ON_BOTH_ENGINES(DocPdfSendWindow);

}  // namespace
}  // namespace velmarp::test
