// The billing-run window reached as the program reaches it: the key
// "vendite\docauto" on the professional demonstration company, its services
// procedure, the range filters, the ticks, the checks and the run.

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <functional>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "KeyRights.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "billrun/BillingRunCandidates.h"
#include "billrun/frmDocmng.h"
#include "billrun/frmLog.h"
#include "dialogs/ModalRunner.h"
#include "grid/GridHelpers.h"
#include "dialogs/frmUI.h"
#include "lists/frmList2.h"
#include "editor/frmDoc.h"
#include "prints/frmPrtDoc.h"
#include "support/FieldLeaving.h"
#include "support/ScriptedPopups.h"
#include "counters/DocumentCounters.h"
#include "db/TypedValue.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

// Plays the user in the lists the fields open: the calendar answers `date`,
// a list of rows the row whose first column is `code`; each list's title is noted.
class FieldListAnswers {
public:
    QDate date;
    QString code;
    QStringList titles;
    FieldListAnswers()
        : runner_([this](QDialog& d) {
              if (auto* calendar = dynamic_cast<frmUI*>(&d)) {
                  titles << QStringLiteral("CALENDAR");
                  calendar->calendar()->setSelectedDate(date);
                  emit calendar->calendar()->clicked(date);
                  return 1;
              }
              auto* list = dynamic_cast<frmList2*>(&d);
              if (!list) return 0;
              titles << list->windowTitle();
              for (int r = 0; r < list->grid()->dataRowCount(); ++r)
                  if (list->grid()->cellText(r, 0) == code) list->grid()->setCurrentCell(r, 0);
              list->accept();
              return list->OKSelected ? 1 : 0;
          }) {}

private:
    ScopedModalRunner runner_;
};

class BillingRunWindow : public ProgramSession {
protected:
    void open() {
        loginToProfessionalDemo();
        window_.show();  // its fields are checked as they are left, on screen
        ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docauto")));
        form_ = window();
        ASSERT_NE(form_, nullptr);
        demoDocuments = app().cnn->query("SELECT COUNT(*) AS n FROM MovMagTestata").integer("n");
    }
    services::frmDocmng* window() {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* f = qobject_cast<services::frmDocmng*>(sub->widget())) return f;
        return nullptr;
    }
    int windows() {
        int n = 0;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList()) n += qobject_cast<services::frmDocmng*>(sub->widget()) != nullptr;
        return n;
    }
    // The code of the demonstration's services procedure.
    int servicesProcedure() {
        db::Recordset r = app().cnn->query("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND flg1 = ? ORDER BY Cod", {Value(true)});
        return r.isEmpty() ? 0 : r.text("Cod").toInt();
    }
    void enter(int field, const QString& text) {
        form_->field(field)->setText(text);
        LeaveField(form_->field(field));
    }
    QStringList shownSince(qsizetype before) const { return prompter_.since(before); }
    // The demonstration's procedure turning pro-forma notes into invoices.
    int documentsProcedure() {
        db::Recordset r = app().cnn->query("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND Memo1 = 'PROF|' ORDER BY Cod");
        return r.isEmpty() ? 0 : r.text("Cod").toInt();
    }
    int count(const QString& sql) { return int(app().cnn->query(sql).integer("n")); }
    // The demonstration company holds documents of its own: a date that many
    // days after the latest one, as typed.
    QString daysAfterLatest(int days) {
        const QDate latest = app().cnn->query("SELECT MAX(DataDoc) AS d FROM MovMagTestata").dateTime("d").date();
        return std::max(latest, QDate(2026, 3, 15)).addDays(days).toString(QStringLiteral("dd/MM/yyyy"));
    }
    // Bills every open demo service into pro-forma notes dated `date`.
    void billAllServices(const QString& date) {
        form_->selectProcedure(servicesProcedure());
        form_->selectAll();
        form_->field(6)->setText(date);
        form_->button(0)->click();
        QCoreApplication::processEvents();
    }
    QList<documents::frmDoc*> editors() {
        QList<documents::frmDoc*> out;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) out << doc;
        return out;
    }

    services::frmDocmng* form_ = nullptr;
    long long demoDocuments = 0;  // the demonstration company's own documents
};

TEST_P(BillingRunWindow, TheDemoServicesOfOneClientAreBilledFromTheWindow) {
    open();
    const int procedure = servicesProcedure();
    ASSERT_GT(procedure, 0);
    EXPECT_EQ(form_->grid()->columnCount(), 0);  // nothing chosen yet
    form_->selectProcedure(procedure);
    EXPECT_TRUE(form_->billsServices());
    EXPECT_FALSE(form_->field(2)->isEnabled());
    const int open = int(app().cnn->query("SELECT COUNT(*) AS n FROM Servizi WHERE COALESCE(Stato, 0) < 10 AND Sospeso = ?",
                                          {Value(false)}).integer("n"));
    ASSERT_GT(open, 3);
    EXPECT_EQ(form_->countLine()->text(), QStringLiteral("Numero servizi: %1  -  Servizi selezionati: 0").arg(open));

    // The client range hides the others; select-all ticks the visible rows only
    // and the ticks stay when the range is cleared.
    enter(4, QStringLiteral("000001"));
    enter(5, QStringLiteral("000001"));
    EXPECT_EQ(form_->countLine()->text(), QStringLiteral("Numero servizi: 3  -  Servizi selezionati: 0"));
    form_->button(5)->click();
    EXPECT_EQ(form_->button(5)->text(), QStringLiteral("&Deseleziona tutti"));
    enter(4, QString());
    enter(5, QString());
    EXPECT_EQ(form_->countLine()->text(), QStringLiteral("Numero servizi: %1  -  Servizi selezionati: 3").arg(open));

    form_->field(6)->setText(QStringLiteral("15/03/2026"));
    // The demonstration company's own documents stay as they are.
    const long long lastId = app().cnn->query("SELECT MAX(ID) AS n FROM MovMagTestata").integer("n");
    form_->button(0)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form_->isEnabled());
    db::Recordset made = app().cnn->query(QStringLiteral("SELECT TipoDoc, DataDoc FROM MovMagTestata WHERE ID > %1 "
                                                         "ORDER BY Esercizio, Numero").arg(lastId));
    ASSERT_EQ(made.recordCount(), 1);
    EXPECT_EQ(made.text("TipoDoc"), QStringLiteral("PROF"));
    EXPECT_EQ(made.dateTime("DataDoc").date(), QDate(2026, 3, 15));
    EXPECT_EQ(app().cnn->query("SELECT COUNT(*) AS n FROM Servizi WHERE Codice = '000001' AND Stato = 10").integer("n"), 3);
    // Reloaded after the run: the billed services no longer qualify.
    EXPECT_EQ(form_->countLine()->text(), QStringLiteral("Numero servizi: %1  -  Servizi selezionati: 0").arg(open - 3));

    // A second key only brings the one window forward.
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docauto")));
    EXPECT_EQ(windows(), 1);
}

// The main road: the demo services billed into pro-forma notes, listed in the
// result list, then the pro-forma notes turned into invoices by the documents
// procedure; the second run's list replaces the first's.
TEST_P(BillingRunWindow, ServicesBecomeProformasAndProformasBecomeInvoices) {
    open();
    const QString profs = QStringLiteral("SELECT COUNT(*) AS n FROM MovMagTestata WHERE TipoDoc = 'PROF'");
    const QString invoicesMade = QStringLiteral("SELECT COUNT(*) AS n FROM MovMagTestata WHERE TipoDoc = 'FATT'");
    const int profsBefore = count(profs), invoicesBefore = count(invoicesMade);
    billAllServices(QStringLiteral("15/03/2026"));
    const int proformas = count(profs) - profsBefore;
    ASSERT_GT(proformas, 1);
    services::frmLog* list = services::frmLog::Loaded();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Esito generazione automatica documenti"));
    EXPECT_EQ(list->grid()->dataRowCount(), proformas);
    ASSERT_EQ(list->printGroups().size(), 1u);
    EXPECT_EQ(list->printGroups()[0].type, QStringLiteral("PROF"));
    EXPECT_EQ(list->printGroups()[0].to - list->printGroups()[0].from + 1, proformas);
    EXPECT_TRUE(list->grid()->cellText(0, 0).startsWith(QStringLiteral("SERVIZI - C.")));
    EXPECT_TRUE(list->grid()->cellText(0, 1).startsWith(QStringLiteral("PROF N° ")));

    form_->selectProcedure(documentsProcedure());
    EXPECT_FALSE(form_->billsServices());
    EXPECT_TRUE(form_->field(2)->isEnabled());
    const int candidates = form_->grid()->dataRowCount();
    EXPECT_GE(candidates, proformas);
    EXPECT_EQ(form_->countLine()->text(),
              QStringLiteral("Numero documenti: %1  -  Documenti selezionati: 0").arg(candidates));
    form_->selectAll();
    const QString date = daysAfterLatest(1);
    form_->field(6)->setText(date);
    prompter_.answers = {PromptAnswer::Yes};
    const qsizetype before = prompter_.shown.size();
    form_->button(0)->click();
    QCoreApplication::processEvents();
    const QStringList shown = shownSince(before);
    ASSERT_FALSE(shown.isEmpty());
    const int invoices = count(invoicesMade) - invoicesBefore;
    EXPECT_GT(invoices, 0);
    EXPECT_EQ(shown.first(), QStringLiteral("La procedura genererà automaticamente n. %1 nuovi documenti di tipo FATT in "
                                            "data %2. Proseguire?")
                                 .arg(invoices)
                                 .arg(date));
    EXPECT_EQ(services::frmLog::Loaded(), list);
    EXPECT_EQ(list->grid()->dataRowCount(), candidates);  // one row per source document
    EXPECT_EQ(list->printGroups()[0].type, QStringLiteral("FATT"));
    EXPECT_TRUE(list->grid()->cellText(0, 0).startsWith(QStringLiteral("PROF N° ")));
    // Reloaded after the run: the invoiced pro-forma notes no longer qualify.
    EXPECT_EQ(form_->countLine()->text(), QStringLiteral("Numero documenti: 0  -  Documenti selezionati: 0"));

    // Each invoiced pro-forma note names its invoice.
    const QString linked = QStringLiteral(
        "SELECT COUNT(*) AS n FROM MovMagTestata h INNER JOIN MovMagTestata f ON f.Esercizio = h.Link_Esercizio AND "
        "f.Numero = h.Link_Numero AND f.TipoDoc = h.Link_TipoDoc WHERE h.TipoDoc = 'PROF' AND f.TipoDoc = 'FATT'");
    EXPECT_EQ(count(linked), candidates);

    // Saving an invoice again in the editor keeps its pro-forma notes' links.
    const db::Recordset made = app().cnn->query(
        "SELECT f.NumDoc AS n FROM MovMagTestata h INNER JOIN MovMagTestata f ON f.Esercizio = h.Link_Esercizio "
        "AND f.Numero = h.Link_Numero WHERE h.TipoDoc = 'PROF' ORDER BY h.Numero");
    ASSERT_FALSE(made.isEmpty());
    ASSERT_TRUE(dispatcher().RunCommand(
        QStringLiteral("documenti\\FATT\\%1\\\\%2").arg(app().context().AnnoEsercizio).arg(made.integer("n"))));
    QCoreApplication::processEvents();
    ASSERT_EQ(editors().size(), 1);
    documents::frmDoc* doc = editors().first();
    ASSERT_FALSE(doc->isNewDocument());
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    const qsizetype shownBefore = prompter_.shown.size();
    doc->button(0)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(doc->isNewDocument()) << shownSince(shownBefore).join('|').toStdString();
    EXPECT_EQ(count(linked), candidates);
}

// A client without payment terms: the run makes no pro-forma note for it (the
// editor would not save one, and without due dates neither the schedule nor
// "Documenti e incassi" would show it); its row in the result list says why,
// opens nothing and prints nothing, and its services stay to be billed.
TEST_P(BillingRunWindow, AClientWithoutPaymentTermsIsLeftOutWithTheReasonInTheResultList) {
    open();
    app().cnn->execute("UPDATE TbClient SET cmclcocopa = NULL WHERE cmclcodcli = '000001'");
    const QString openServices = QStringLiteral(
        "SELECT COUNT(*) AS n FROM Servizi WHERE Codice = '000001' AND COALESCE(Stato, 0) < 10 AND Sospeso = ?");
    const int leftOpen = int(app().cnn->query(openServices, {Value(false)}).integer("n"));
    ASSERT_GT(leftOpen, 0);
    const long long lastId = app().cnn->query("SELECT MAX(ID) AS n FROM MovMagTestata").integer("n");
    billAllServices(QStringLiteral("15/03/2026"));

    db::Recordset made = app().cnn->query(
        QStringLiteral("SELECT h.Contropartita, (SELECT COUNT(*) FROM Scadenze s WHERE s.Esercizio = h.Esercizio "
                       "AND s.NumRegMag = h.Numero) AS dueDates FROM MovMagTestata h WHERE h.ID > %1 ORDER BY h.ID")
            .arg(lastId));
    const int proformas = made.recordCount();
    ASSERT_GT(proformas, 0);
    for (; !made.eof(); made.moveNext()) {
        EXPECT_NE(made.text("Contropartita"), QStringLiteral("000001"));
        EXPECT_EQ(made.integer("dueDates"), 1) << "the collections see " << made.text("Contropartita").toStdString();
    }
    EXPECT_EQ(app().cnn->query(openServices, {Value(false)}).integer("n"), leftOpen);

    services::frmLog* list = services::frmLog::Loaded();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->grid()->dataRowCount(), proformas + 1);
    int leftOut = -1;
    for (int r = 0; r < list->grid()->dataRowCount(); ++r)
        if (list->grid()->cellText(r, 0).startsWith(QStringLiteral("SERVIZI - C.000001 "))) leftOut = r;
    ASSERT_GE(leftOut, 0);
    EXPECT_EQ(list->grid()->cellText(leftOut, 1),
              QStringLiteral("PROF non generato - C.000001 Rossi Mario: condizioni di pagamento mancanti nell'anagrafica"));
    list->openDocument(leftOut);
    EXPECT_EQ(editors().size(), 0);
    ASSERT_EQ(list->printGroups().size(), 1u);
    EXPECT_EQ(list->printGroups()[0].type, QStringLiteral("PROF"));
    EXPECT_EQ(list->printGroups()[0].to - list->printGroups()[0].from + 1, proformas);
    // The window lists them again, to be billed once the client has its terms.
    form_->selectProcedure(servicesProcedure());
    enter(4, QStringLiteral("000001"));
    enter(5, QStringLiteral("000001"));
    EXPECT_EQ(form_->countLine()->text(),
              QStringLiteral("Numero servizi: %1  -  Servizi selezionati: 0").arg(leftOpen));
}

// A pro-forma note numbered last dated after the run: the run makes its notes
// all the same, and the result list names the first of them again, saying
// that its date precedes that of the last document of its numbering (the
// later ones follow it); it is opened and printed as the others are.
TEST_P(BillingRunWindow, ADocumentDatedBeforeTheLastOfItsNumberingIsNamedInTheResultList) {
    open();
    const QDate runDay = QDate::fromString(daysAfterLatest(1), QStringLiteral("dd/MM/yyyy"));
    const QDate lastDay = runDay.addDays(5);
    documents::DocumentContext ctx{*app().cnn, QStringLiteral("Administrator"), QStringLiteral("PC"),
                                   QStringLiteral("EUR"), 1};
    const long long numero = documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode::Take, 1,
                                                                         documents::CounterRegistration);
    const long long last = documents::RecuperoNuovoNumeroDocumento(
        ctx, documents::CounterMode::Take, 1, documents::NumberingOfType(*app().cnn, QStringLiteral("PROF")), QString());
    app().cnn->execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, DataReg, "
                       "Causale, Deposito, Stato, TipoControparte, Contropartita) VALUES (1, ?, 'PROF', '', ?, ?, ?, "
                       "'PRO', '000', 0, 'C', '000002')",
                       {Value(numero), Value(last), Value(lastDay), Value(lastDay)});
    billAllServices(runDay.toString(QStringLiteral("dd/MM/yyyy")));
    const int proformas =
        count(QStringLiteral("SELECT COUNT(*) AS n FROM MovMagTestata WHERE TipoDoc = 'PROF' AND NumDoc > %1").arg(last));
    ASSERT_GT(proformas, 1);
    services::frmLog* list = services::frmLog::Loaded();
    ASSERT_NE(list, nullptr);
    QStringList listed;
    for (int r = 0; r < list->grid()->dataRowCount(); ++r) listed << list->grid()->cellText(r, 1);
    ASSERT_EQ(listed.size(), proformas + 1) << listed.join('|').toStdString();
    const QString first = QStringLiteral("PROF N° %1 del %2 - ").arg(last + 1).arg(runDay.toString("dd/MM/yyyy"));
    EXPECT_TRUE(listed[0].startsWith(first)) << listed[0].toStdString();
    EXPECT_EQ(listed[1], listed[0] + QStringLiteral(": data precedente a quella dell'ultimo documento della "
                                                    "numerazione (%1)")
                                         .arg(lastDay.toString("dd/MM/yyyy")));
    EXPECT_EQ(listed.filter(QStringLiteral("data precedente")).size(), 1) << listed.join('|').toStdString();
    ASSERT_EQ(list->printGroups().size(), 1u);
    EXPECT_EQ(list->printGroups()[0].from, last + 1);
    EXPECT_EQ(list->printGroups()[0].to, last + proformas);
    list->openDocument(1);
    ASSERT_EQ(editors().size(), 1);
    EXPECT_EQ(editors().first()->text(QStringLiteral("txt(4)")), QString::number(last + 1));
}

// A No to the question, or a ticked document later than the generation date
// even when a filter hides it, makes nothing.
TEST_P(BillingRunWindow, ADocumentsRunIsRefusedOrDeclinedWithNothingMade) {
    open();
    const QString invoicesMade = QStringLiteral("SELECT COUNT(*) AS n FROM MovMagTestata WHERE TipoDoc = 'FATT'");
    const int invoicesBefore = count(invoicesMade);
    billAllServices(QStringLiteral("15/03/2026"));
    const QString generation = daysAfterLatest(1);
    const QDate later = QDate::fromString(daysAfterLatest(10), QStringLiteral("dd/MM/yyyy"));
    app().cnn->execute("UPDATE MovMagTestata SET DataDoc = ? WHERE Numero = (SELECT MAX(Numero) FROM MovMagTestata)",
                       {Value(LocalDateTime(later, QTime(0, 0)))});
    form_->selectProcedure(documentsProcedure());
    form_->selectAll();
    form_->field(0)->setText(QStringLiteral("01/01/2026"));
    LeaveField(form_->field(0));
    form_->field(1)->setText(generation);
    LeaveField(form_->field(1));
    form_->field(6)->setText(generation);
    qsizetype before = prompter_.shown.size();
    form_->button(0)->click();
    ASSERT_EQ(shownSince(before).size(), 1);
    EXPECT_EQ(shownSince(before).first(),
              QStringLiteral("Attenzione: almeno un documento nella selezione ha una data superiore al %1. "
                             "Impossibile procedere con la generazione documenti")
                  .arg(generation));

    form_->field(6)->setText(later.toString(QStringLiteral("dd/MM/yyyy")));
    prompter_.answers = {PromptAnswer::No};
    before = prompter_.shown.size();
    form_->button(0)->click();
    ASSERT_EQ(shownSince(before).size(), 1);
    EXPECT_TRUE(shownSince(before).first().startsWith(QStringLiteral("La procedura genererà automaticamente")));
    EXPECT_EQ(count(invoicesMade), invoicesBefore);
    EXPECT_TRUE(form_->isEnabled());
}

// F4 (without Shift) or a double click opens the document in a new editor
// each time; the print menu offers one entry per type and series and sets
// the document print window to it.
TEST_P(BillingRunWindow, TheResultListOpensEachDocumentInANewEditorAndOffersItsPrints) {
    open();
    billAllServices(QStringLiteral("15/03/2026"));
    services::frmLog* list = services::frmLog::Loaded();
    ASSERT_NE(list, nullptr);
    list->grid()->setCurrentCell(0, 0);
    int key = 0x73;
    emit list->grid()->gridKeyDown(key, 1);  // Shift+F4 does nothing
    EXPECT_EQ(editors().size(), 0);
    key = 0x73;
    emit list->grid()->gridKeyDown(key, 0);
    list->openDocument(0);
    ASSERT_EQ(editors().size(), 2);
    const long long first = list->printGroups()[0].from;
    for (documents::frmDoc* doc : editors()) {
        EXPECT_EQ(doc->TipoDoc, QStringLiteral("PROF"));
        EXPECT_EQ(doc->NumDoc, first);
    }

    ScriptedPopups popups;
    popups.choose(QStringLiteral("1"));
    const qsizetype before = prompter_.shown.size();
    list->printButton()->click();
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(popups.shown()[0].size(), 3u);  // the group, then a separator and "Annulla"
    EXPECT_EQ(popups.shown()[0][0].caption, QStringLiteral("Stampa documenti PROF"));
    EXPECT_EQ(shownSince(before), QStringList());
    // The document print window, set to the group's type and number range.
    reports::frmPrtDoc* print = reports::frmPrtDoc::instance();
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->printType(), 0);
    EXPECT_EQ(print->text(QStringLiteral("txt(0)")), QStringLiteral("PROF"));
    EXPECT_EQ(print->text(QStringLiteral("txt(10)")), QString());
    EXPECT_EQ(print->text(QStringLiteral("txt(9)")).toLongLong(), list->printGroups()[0].from);
    EXPECT_EQ(print->text(QStringLiteral("txt(11)")).toLongLong(), list->printGroups()[0].to);
}

// The grid's menu opens the current row's document in the editor (or its
// service, or its client) through the command keys.
TEST_P(BillingRunWindow, TheGridMenuOpensTheRowsDocument) {
    open();
    billAllServices(QStringLiteral("15/03/2026"));
    form_->selectProcedure(documentsProcedure());
    form_->grid()->setCurrentCell(0, 1);
    const db::Recordset first = app().cnn->query(
        "SELECT Esercizio, NumDoc FROM MovMagTestata WHERE TipoDoc = 'PROF' AND COALESCE(Stato, 0) < 10 "
        "ORDER BY Esercizio, DataDoc, TipoDoc, SerieDoc, NumDoc, ID");
    const QString key = QStringLiteral("documenti\\PROF\\%1\\\\%2").arg(first.text("Esercizio"), first.text("NumDoc"));
    ScriptedPopups popups;
    popups.choose(key);
    form_->ShowGridPopup();
    ASSERT_EQ(popups.shown().size(), 1u);
    QStringList captions;
    for (const ShownPopupEntry& e : popups.shown()[0]) captions << e.caption;
    EXPECT_TRUE(captions.contains(QStringLiteral("&Apri documento....")));
    EXPECT_TRUE(captions.contains(QStringLiteral("&Anagrafica cliente....")));
    ASSERT_EQ(editors().size(), 1);
    EXPECT_EQ(editors().first()->NumDoc, first.integer("NumDoc"));
}

// The procedure menu: edit and delete need a chosen procedure; deleting asks,
// then removes the procedure with its overrides and leaves nothing chosen.
TEST_P(BillingRunWindow, TheProcedureMenuDeletesTheChosenProcedureWithItsOverrides) {
    open();
    ScriptedPopups popups;
    popups.dismiss();
    form_->ShowProcedurePopup();
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_TRUE(popups.shown()[0][0].enabled);
    EXPECT_FALSE(popups.shown()[0][1].enabled);
    EXPECT_FALSE(popups.shown()[0][2].enabled);

    const int procedure = servicesProcedure();
    form_->selectProcedure(procedure);
    const QString name = form_->procedures()->currentText();
    popups.choose(QStringLiteral("del"));
    prompter_.answers = {PromptAnswer::Yes};
    const qsizetype before = prompter_.shown.size();
    form_->ShowProcedurePopup();
    EXPECT_EQ(shownSince(before),
              QStringList{QStringLiteral("Eliminare la procedura di generazione automatica '%1' ?").arg(name)});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM Tabelle WHERE Cat = 'DX' AND Cod = '%1'").arg(procedure)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM TipiDocExt WHERE Tipo = 'DX' AND CodSub = '%1'").arg(procedure)),
              0);
    EXPECT_EQ(form_->procedureCode(), 0);
    EXPECT_EQ(form_->procedures()->findData(procedure), -1);
}

// The checks of "&Conferma" in their order, each refusing with its own text
// and leaving the database as it was.
TEST_P(BillingRunWindow, EachCheckRefusesTheRunWithItsMessage) {
    open();
    const int year = app().context().Esercizio;
    const QDate yearEnd = app().cnn->query("SELECT esczdatfin FROM TbEsercizi WHERE escznum = ?", {Value(year)})
                              .dateTime("esczdatfin").date();
    const QString dayAfter = yearEnd.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString fiscalYear = QString::number(app().context().AnnoEsercizio);
    struct Case {
        bool chooseProcedure;
        bool tick;
        QString date;
        QString message;
    };
    const Case cases[] = {
        {false, true, QStringLiteral("15/03/2026"), QStringLiteral("E' necessario specificare una procedura esistente")},
        {true, true, QString(), QString()},  // the required date: the field's own message
        {true, true, dayAfter,
         QStringLiteral("Attenzione: La data di creazione documenti %1 non rientra nell'esercizio corrente [%2]. "
                        "Cambiare l'esercizio di competenza prima di generare i nuovi documenti.")
             .arg(dayAfter, fiscalYear)},
        {true, false, QStringLiteral("15/03/2026"), QStringLiteral("E' necessario selezionare almeno un servizio da elaborare!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        form_->ResetWindow();
        if (c.chooseProcedure) form_->selectProcedure(servicesProcedure());
        if (c.tick && form_->grid()->columnCount() > 0) form_->selectAll();
        form_->field(6)->setText(c.date);
        const qsizetype before = prompter_.shown.size();
        form_->button(0)->click();
        const QStringList shown = shownSince(before);
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        if (!c.message.isEmpty()) EXPECT_EQ(shown.first(), c.message);
    }
    EXPECT_EQ(app().cnn->query("SELECT COUNT(*) AS n FROM MovMagTestata").integer("n"), demoDocuments);
}

// A date kept with "Mantieni questa data" comes back at the next opening, even
// when the run was refused for want of ticks; unkept, today's date returns.
TEST_P(BillingRunWindow, TheKeptDateComesBackAtTheNextOpening) {
    open();
    form_->selectProcedure(servicesProcedure());
    EXPECT_EQ(form_->field(6)->text(), QStringLiteral("04/05/2026"));
    form_->field(6)->setText(QStringLiteral("20/03/2026"));
    form_->check(1)->setChecked(true);
    form_->button(0)->click();  // nothing ticked: refused, the date kept all the same
    QMdiSubWindow* frame = window_.mdiArea()->subWindowList().first();
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(windows(), 0);
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docauto")));
    form_ = window();
    ASSERT_NE(form_, nullptr);
    EXPECT_EQ(form_->field(6)->text(), QStringLiteral("20/03/2026"));
    EXPECT_TRUE(form_->check(1)->isChecked());

    form_->check(1)->setChecked(false);
    form_->button(99)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docauto")));
    form_ = window();
    EXPECT_EQ(form_->field(6)->text(), QStringLiteral("04/05/2026"));
    EXPECT_FALSE(form_->check(1)->isChecked());
}

// "&Conferma" runs only from edit upward; viewing, printing and a stored
// value that is no level only look. The profile's level locks the button and
// is read again when the run starts.
TEST_P(BillingRunWindow, OnlyEditOrAboveRuns) {
    open();
    const std::pair<const char*, bool> levels[] = {
        {"VIEW", false}, {"PRINT", false}, {"STRANO", false}, {"EDIT", true}, {"DELETE", true}};
    for (const auto& [level, runs] : levels) {
        SCOPED_TRACE(level);
        app().cnnb->execute("DELETE FROM Rights WHERE Profilo = 'Administrators' AND Chiave = 'vendite\\docauto'");
        Grant(*app().cnnb, QStringLiteral("Administrators"), QStringLiteral("vendite\\docauto"),
              QString::fromLatin1(level));
        form_->setRights({QString::fromLatin1(level)});
        form_->Init();
        form_->selectProcedure(servicesProcedure());
        form_->selectAll();
        form_->field(6)->setText(QStringLiteral("15/03/2026"));
        EXPECT_EQ(form_->button(0)->isEnabled(), runs);
        if (!runs) {
            const qsizetype shown = prompter_.shown.size();
            form_->button(0)->setEnabled(true);  // even a button forced on does not run
            form_->button(0)->click();
            EXPECT_EQ(app().cnn->query("SELECT COUNT(*) AS n FROM MovMagTestata").integer("n"), demoDocuments);
            EXPECT_TRUE(test::HasRefusal(shownSince(shown)));
        }
    }
}

// Only open, unsuspended services of a party in the party list are offered.
TEST_P(BillingRunWindow, SuspendedBilledAndOrphanServicesAreNotOffered) {
    open();
    std::vector<long long> ids;
    app().cnn->forEachRow("SELECT ID FROM Servizi WHERE COALESCE(Stato, 0) < 10 AND Sospeso = ? ORDER BY ID",
                          {Value(false)}, [&](const db::RowView& r) {
                              ids.push_back(r.value(0).toInt());
                              return true;
                          });
    ASSERT_GE(ids.size(), 4u);
    app().cnn->execute("UPDATE Servizi SET Sospeso = ? WHERE ID = ?", {Value(true), Value(ids[0])});
    app().cnn->execute("UPDATE Servizi SET Stato = 10 WHERE ID = ?", {Value(ids[1])});
    app().cnn->execute("UPDATE Servizi SET Codice = 'NESSUNO' WHERE ID = ?", {Value(ids[2])});
    form_->selectProcedure(servicesProcedure());
    std::vector<long long> offered;
    DataGrid& grid = *form_->grid();
    const int id = grid.columnPosition(QStringLiteral("id"));
    for (int r = 0; r < grid.displayRowCount(); ++r) offered.push_back(grid.arrayValue(grid.rowDataIndex(r), grid.columnAt(id).dbIndex).toInt());
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, std::vector<long long>(ids.begin() + 3, ids.end()));
}

// The services are read 200 at a time: a tick stays on its service through
// the client range filter and the pages never read, and the run bills every
// service ticked, shown or not.
TEST_P(BillingRunWindow, TicksOutliveTheFiltersAndThePagesAndTheRunTakesRowsNeverShown) {
    open();
    const QString client = app().cnn->query("SELECT MIN(cmclcodcli) AS c FROM TbClient").text("c");
    const auto openOf = [&](const QString& code) {
        return count(QStringLiteral("SELECT COUNT(*) AS n FROM Servizi WHERE Tipo = 'C' AND Codice = '%1' AND "
                                    "COALESCE(Stato, 0) < 10 AND Sospeso = %2")
                         .arg(code, app().cnn->dialect().boolLiteral(false)));
    };
    const int clientBefore = openOf(client);
    {
        db::Transaction t = app().cnn->transaction();
        for (int k = 0; k < 450; ++k)
            app().cnn->execute("INSERT INTO Servizi (Tipo, Codice, Data, Des, Qta, Prz, Stato, Sospeso) VALUES "
                               "('C', ?, ?, 'Consulenza', ?, ?, 0, ?)",
                               {Value(client), Value(QDate(2026, 1, 1 + k % 28)), Value(Decimal8::fromInt(1)),
                                Value(Decimal8::fromInt(10)), Value(false)});
        t.commit();
    }
    const int allOpen = count(QStringLiteral("SELECT COUNT(*) AS n FROM Servizi WHERE COALESCE(Stato, 0) < 10"));
    ASSERT_EQ(openOf(client), clientBefore + 450);
    form_->selectProcedure(servicesProcedure());
    DataGrid& grid = *form_->grid();
    ASSERT_GE(grid.displayRowCount(), 450);
    ASSERT_NE(grid.queryRows(), nullptr);
    EXPECT_LT(grid.queryRows()->pagesRead(), 3);  // not every page of 450 and more rows

    enter(4, client);
    enter(5, client);
    ASSERT_EQ(grid.displayRowCount(), clientBefore + 450);
    form_->selectAll();
    enter(4, QString());
    enter(5, QString());
    // Every row again, the ticks on the client's only; one of them taken off on the first page.
    ASSERT_GT(grid.displayRowCount(), clientBefore + 450);
    int first = -1;
    for (int r = 0; r < grid.displayRowCount() && first < 0; ++r)
        if (GridValue(grid, r, QStringLiteral("selected")).toBool()) first = r;
    ASSERT_GE(first, 0);
    const long long takenOff = GridValue(grid, first, QStringLiteral("id")).toInt();
    // As a click on its box takes it off.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(first, grid.columnPosition(QStringLiteral("selected"))),
                                      Qt::Unchecked, Qt::CheckStateRole));
    const int ticked = clientBefore + 450 - 1;
    EXPECT_EQ(int(form_->tickedIds().size()), ticked);
    EXPECT_TRUE(form_->countLine()->text().endsWith(QStringLiteral("Servizi selezionati: %1").arg(ticked)));

    form_->field(6)->setText(daysAfterLatest(1));
    form_->button(0)->click();
    QCoreApplication::processEvents();
    // The client's services billed but the one taken off; no other client's.
    EXPECT_EQ(openOf(client), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM Servizi WHERE ID = %1 AND COALESCE(Stato, 0) < 10").arg(takenOff)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM Servizi WHERE COALESCE(Stato, 0) < 10")), allOpen - ticked);
}

// The services list sorts and filters by "Imponibile", quantity × price in
// money rounded half up, as it sorts and filters by any other column.
TEST_P(BillingRunWindow, TheServicesSortAndFilterByTheirAmount) {
    open();
    db::Connection& c = *app().cnn;
    c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES ('999999', 'Cliente prova')");
    struct Service {
        const char* quantity;
        const char* price;
        const char* amount;  // worked by hand
    };
    const Service services[] = {
        {"3", "12.5", "37.5"},
        {"1.5", "33.333", "49.9995"},
        {"0.333", "0.0015", "0.0005"},     // 0.0004995, the half up
        {"-1", "40", "-40"},
        {"12", "1234.56789", "14814.8147"},  // 14814.81468
        {"1", "1000", "1000"},
    };
    for (const Service& s : services)
        c.execute("INSERT INTO Servizi (Tipo, Codice, Data, Des, Qta, Prz, Stato, Sospeso) VALUES ('C', '999999', ?, "
                  "'Prova', ?, ?, 0, ?)",
                  {Value(QDate(2026, 3, 1)), Value(*Decimal8::parse(s.quantity)), Value(*Decimal8::parse(s.price)),
                   Value(false)});
    form_->selectProcedure(servicesProcedure());
    enter(4, QStringLiteral("999999"));
    enter(5, QStringLiteral("999999"));
    DataGrid& grid = *form_->grid();
    const auto amounts = [&] {
        std::string shown;
        for (int r = 0; r < grid.displayRowCount(); ++r)
            shown += (r ? " " : "") + GridValue(grid, r, QStringLiteral("totimp")).toMoney().toString();
        return shown;
    };
    grid.sortByColumn(QStringLiteral("totimp"), SortDirection::Ascending, SortCompare::Number);
    EXPECT_EQ(amounts(), "-40 0.0005 37.5 49.9995 1000 14814.8147");
    grid.sortByColumn(QStringLiteral("totimp"), SortDirection::Descending, SortCompare::Number);
    EXPECT_EQ(amounts(), "14814.8147 1000 49.9995 37.5 0.0005 -40");

    struct Filter {
        int op;
        const char* first;
        const char* second;
        const char* left;  // in the descending order
    };
    const Filter filters[] = {
        {FilterOp::GreaterEqual, "49,9995", "", "14814.8147 1000 49.9995"},
        {FilterOp::Less, "0", "", "-40"},
        {FilterOp::Between, "0,0005", "1000", "1000 49.9995 37.5 0.0005"},
        {FilterOp::Equal, "14814,8147", "", "14814.8147"},
    };
    for (const Filter& f : filters) {
        GridFilter filter;
        filter.name = QStringLiteral("imponibile");
        filter.columnKey = QStringLiteral("totimp");
        filter.op = f.op;
        filter.first = *FilterValueFromText(QString::fromLatin1(f.first), GridType::Double);
        if (*f.second) filter.second = *FilterValueFromText(QString::fromLatin1(f.second), GridType::Double);
        grid.removeFilter(filter.name);
        grid.addFilter(filter);
        grid.applyFilters();
        EXPECT_EQ(amounts(), f.left) << f.first;
    }
    // A tick given under a filter on the amount stays when it is taken away.
    form_->selectAll();
    grid.removeFilter(QStringLiteral("imponibile"));
    grid.applyFilters();
    EXPECT_EQ(grid.displayRowCount(), 6);
    EXPECT_EQ(form_->tickedIds().size(), 1u);
}

// The range filters of a documents procedure, by number, by date and by
// client, each on its own, leave the rows the list shows within the range.
TEST_P(BillingRunWindow, TheRangeFiltersNarrowTheDocumentsByNumberDateAndClient) {
    open();
    billAllServices(QStringLiteral("15/03/2026"));
    form_->selectProcedure(documentsProcedure());
    DataGrid& grid = *form_->grid();
    struct Row {
        long long number;
        QDate date;
        QString client;
    };
    const auto shown = [&] {
        std::vector<Row> rows;
        for (int r = 0; r < grid.displayRowCount(); ++r)
            rows.push_back({GridValue(grid, r, QStringLiteral("numdoc")).toInt(),
                            GridValue(grid, r, QStringLiteral("datadoc")).toDateTime().date(),
                            GridValue(grid, r, QStringLiteral("codanag")).toText()});
        return rows;
    };
    const std::vector<Row> all = shown();
    ASSERT_GE(all.size(), 3u);
    // The rows counted without the columns' joins are the rows listed.
    EXPECT_EQ(qsizetype(all.size()),
              count(QStringLiteral("SELECT COUNT(*) AS n FROM (%1) q")
                        .arg(services::DocumentCandidatesSelect(app().cnn->dialect(), {QStringLiteral("PROF")}))));
    std::vector<long long> numbers;
    for (const Row& r : all) numbers.push_back(r.number);
    std::sort(numbers.begin(), numbers.end());
    struct Case {
        int from, to;  // the fields
        QString first, last;
        std::function<bool(const Row&)> within;
    };
    const long long low = numbers[1], high = numbers[2];
    const QDate day(2026, 3, 15);
    const QString client = all.back().client;
    const std::vector<Case> cases{
        {2, 3, QString::number(low), QString::number(high), [&](const Row& r) { return r.number >= low && r.number <= high; }},
        {0, 1, QStringLiteral("15/03/2026"), QStringLiteral("15/03/2026"), [&](const Row& r) { return r.date == day; }},
        {4, 5, client, client, [&](const Row& r) { return r.client == client; }},
    };
    for (const Case& c : cases) {
        enter(c.from, c.first);
        enter(c.to, c.last);
        const std::vector<Row> left = shown();
        const auto expected = std::count_if(all.begin(), all.end(), c.within);
        EXPECT_GT(expected, 0) << c.from;
        EXPECT_EQ(qsizetype(left.size()), qsizetype(expected)) << c.from;
        EXPECT_TRUE(std::all_of(left.begin(), left.end(), c.within)) << c.from;
        enter(c.from, QString());
        enter(c.to, QString());
        EXPECT_EQ(grid.displayRowCount(), int(all.size())) << c.from;
    }
}

// The date fields open the calendar and the client fields the parties' list,
// by the list key or a double click; a client code is written with the
// client mask before it filters; after a run the result list stays in front.
TEST_P(BillingRunWindow, FieldListsTheClientMaskAndTheResultListInFront) {
    open();
    form_->selectProcedure(servicesProcedure());
    FieldListAnswers answers;
    answers.date = QDate(2020, 1, 1);
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QCoreApplication::sendEvent(form_->field(0), &f8);
    EXPECT_EQ(form_->field(0)->text(), QStringLiteral("01/01/2020"));
    const QPointF inside(5, 5);
    QMouseEvent twice(QEvent::MouseButtonDblClick, inside, form_->field(1)->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    answers.date = QDate(2030, 12, 31);
    QCoreApplication::sendEvent(form_->field(1), &twice);
    EXPECT_EQ(form_->field(1)->text(), QStringLiteral("31/12/2030"));

    answers.code = QStringLiteral("000001");
    QMouseEvent twiceOnCode(QEvent::MouseButtonDblClick, inside, form_->field(4)->mapToGlobal(inside), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_->field(4), &twiceOnCode);
    EXPECT_EQ(form_->field(4)->text(), QStringLiteral("000001"));
    QCoreApplication::sendEvent(form_->field(5), &f8);
    EXPECT_EQ(form_->field(5)->text(), QStringLiteral("000001"));
    EXPECT_EQ(answers.titles, (QStringList{"CALENDAR", "CALENDAR", "Anagrafiche", "Anagrafiche"}));
    EXPECT_EQ(form_->countLine()->text().left(17), QStringLiteral("Numero servizi: 3"));
    // The number and generation-date fields have no list.
    QCoreApplication::sendEvent(form_->field(6), &f8);
    EXPECT_EQ(answers.titles.size(), 4);

    // "1" typed is the client "000001".
    enter(4, QStringLiteral("1"));
    enter(5, QStringLiteral("1"));
    EXPECT_EQ(form_->field(4)->text(), QStringLiteral("000001"));
    EXPECT_EQ(form_->countLine()->text().left(17), QStringLiteral("Numero servizi: 3"));

    form_->selectAll();
    form_->field(6)->setText(QStringLiteral("15/03/2026"));
    form_->button(0)->click();
    QCoreApplication::processEvents();
    ASSERT_NE(services::frmLog::Loaded(), nullptr);
    QMdiSubWindow* active = window_.mdiArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->widget(), services::frmLog::Loaded());
    const QList<QMdiSubWindow*> stacking = window_.mdiArea()->subWindowList(QMdiArea::StackingOrder);
    const auto at = [&](QWidget* w) {
        for (qsizetype i = 0; i < stacking.size(); ++i)
            if (stacking[i]->widget() == w) return i;
        return qsizetype(-1);
    };
    EXPECT_LT(at(form_), at(services::frmLog::Loaded()));
}

// A procedure whose causal is of suppliers offers only suppliers' services.
TEST_P(BillingRunWindow, AProcedureOffersTheServicesOfItsCausalsPartyType) {
    open();
    db::Connection& c = *app().cnn;
    const int procedure = servicesProcedure();
    c.execute("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc) VALUES ('F99999', 'FORNITORE NUOVO')");
    c.execute("INSERT INTO Servizi (Tipo, Codice, Data, Des, UM, Qta, Prz, CodIVA, Stato, Sospeso) "
              "VALUES ('F', 'F99999', ?, 'Del fornitore', 'NR', 1, 100, '22', 0, ?)",
              {Value(QDate(2026, 3, 1)), Value(false)});
    const int supplierServices = int(c.query("SELECT COUNT(*) AS n FROM Servizi s INNER JOIN TbFornitori f ON "
                                             "f.cmfocodfor = s.Codice WHERE s.Tipo = 'F' AND COALESCE(s.Stato, 0) < 10 "
                                             "AND s.Sospeso = ?", {Value(false)}).integer("n"));
    const int clientServices = int(c.query("SELECT COUNT(*) AS n FROM Servizi WHERE Tipo = 'C' AND "
                                           "COALESCE(Stato, 0) < 10 AND Sospeso = ?", {Value(false)}).integer("n"));
    form_->selectProcedure(procedure);
    EXPECT_EQ(form_->grid()->displayRowCount(), clientServices);
    c.execute("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, TipoControparte) VALUES ('ACQ', 'Acquisti', 'X', 'F')");
    c.execute("UPDATE TipiDocExt SET str10b = 'ACQ' WHERE Codice = '@SERV@' AND Tipo = 'DX' AND CodSub = ?",
              {Value(QString::number(procedure))});
    form_->selectProcedure(procedure);
    ASSERT_EQ(form_->grid()->displayRowCount(), supplierServices);
    QStringList names;
    for (int r = 0; r < supplierServices; ++r) names << GridValue(*form_->grid(), r, QStringLiteral("ragsoc")).toText();
    EXPECT_TRUE(names.contains(QStringLiteral("FORNITORE NUOVO")));
}

// A procedure billing suppliers writes the typed code range with the
// suppliers' mask, not the clients'.
TEST_P(BillingRunWindow, ASuppliersProcedureWritesTheCodeRangeWithTheSuppliersMask) {
    open();
    db::Connection& c = *app().cnn;
    app().context().MaskCli = QStringLiteral("000000");
    app().context().MaskFor = QStringLiteral("0000");
    c.execute("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc) VALUES ('0007', 'FORNITORE SETTE')");
    c.execute("INSERT INTO Servizi (Tipo, Codice, Data, Des, UM, Qta, Prz, CodIVA, Stato, Sospeso) "
              "VALUES ('F', '0007', ?, 'Del fornitore', 'NR', 1, 100, '22', 0, ?)",
              {Value(QDate(2026, 3, 1)), Value(false)});
    c.execute("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, TipoControparte) VALUES ('ACQ', 'Acquisti', 'X', 'F')");
    const int procedure = servicesProcedure();
    c.execute("UPDATE TipiDocExt SET str10b = 'ACQ' WHERE Codice = '@SERV@' AND Tipo = 'DX' AND CodSub = ?",
              {Value(QString::number(procedure))});
    form_->selectProcedure(procedure);
    enter(4, QStringLiteral("7"));
    enter(5, QStringLiteral("7"));
    EXPECT_EQ(form_->field(4)->text(), QStringLiteral("0007"));
    EXPECT_EQ(form_->field(5)->text(), QStringLiteral("0007"));
    ASSERT_EQ(form_->grid()->displayRowCount(), 1);
    EXPECT_EQ(GridValue(*form_->grid(), 0, QStringLiteral("ragsoc")).toText(), QStringLiteral("FORNITORE SETTE"));

    // Back to a procedure billing clients: the clients' mask again.
    c.execute("UPDATE TipiDocExt SET str10b = '' WHERE Codice = '@SERV@' AND Tipo = 'DX' AND CodSub = ?",
              {Value(QString::number(procedure))});
    form_->selectProcedure(procedure);
    enter(4, QStringLiteral("1"));
    EXPECT_EQ(form_->field(4)->text(), QStringLiteral("000001"));
}

// A procedure over documents of suppliers writes the typed code range with
// the suppliers' mask too; over the clients' documents, with the clients'.
TEST_P(BillingRunWindow, ADocumentsProcedureOverSupplierDocumentsWritesTheCodeRangeWithTheSuppliersMask) {
    open();
    db::Connection& c = *app().cnn;
    app().context().MaskCli = QStringLiteral("000000");
    app().context().MaskFor = QStringLiteral("0000");
    const int procedure = documentsProcedure();
    ASSERT_NE(procedure, 0);
    form_->selectProcedure(procedure);
    enter(4, QStringLiteral("7"));
    EXPECT_EQ(form_->field(4)->text(), QStringLiteral("000007"));

    c.execute("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, TipoControparte) VALUES ('ACQ', 'Acquisti', 'X', 'F')");
    c.execute("UPDATE TipiDoc SET CodCauMag = 'ACQ' WHERE Codice = 'PROF'");
    form_->selectProcedure(procedure);
    enter(4, QStringLiteral("7"));
    enter(5, QStringLiteral("12"));
    EXPECT_EQ(form_->field(4)->text(), QStringLiteral("0007"));
    EXPECT_EQ(form_->field(5)->text(), QStringLiteral("0012"));
}

VELMARP_ON_BOTH_ENGINES(BillingRunWindow);

}  // namespace
}  // namespace velmarp::test
