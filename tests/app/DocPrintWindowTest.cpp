// The document print window reached through its menu keys on the
// demonstration company: defaults per print type, state entries by the
// type's category, the pro-forma key, a list printed to a PDF file and the
// documents of a range printed one by one.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include "PrintCommands.h"
#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "call/cReport.h"
#include "dialogs/ModalRunner.h"
#include "prints/PrintContext.h"
#include "prints/frmPrtDoc.h"
#include "reports/prints/PrintsFixture.h"
#include "support/PdfText.h"
#include "windows/frmPrint.h"

namespace velmarp::test {
namespace {

using reports::frmPrtDoc;

// Opens the document print window by menu command and checks what the command fills in, how the
// fields react to a change of print type or document type, and what confirming prints. The tests
// log in first, then reach the window through open(), which runs the key and picks the window out
// of the main window's MDI area. Controls are read by key, such as "txt(0)". Messages gather in
// the shared prompter_, so a test notes its size before an action and looks at what came after.
// Tests that print call documents() before opening the window.
class DocPrintWindow : public ProgramSession {
protected:
    QList<frmPrtDoc*> windows() {
        QList<frmPrtDoc*> out;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* w = qobject_cast<frmPrtDoc*>(sub->widget())) out << w;
        return out;
    }
    // Returns the last print window in the area's list, which Qt keeps in creation order by
    // default. If the key merely raises a window already open, that same window comes back. Null
    // means none is open, so callers assert on the result.
    frmPrtDoc* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        QCoreApplication::processEvents();
        return windows().isEmpty() ? nullptr : windows().last();
    }
    QStringList items(frmPrtDoc* w, const char* key) {
        QStringList out;
        QComboBox* box = w->combo(QString::fromLatin1(key));
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // Three fee notes of May 2026 (1, 2 and 30) and one of June.
    void documents() {
        reports::test::PrintsData data(*app().cnn);
        data.client(QStringLiteral("ZC1"), QStringLiteral("Zeta Uno"));
        data.document(QStringLiteral("NOTA"), 1, QDate(2026, 5, 2), QStringLiteral("C"), QStringLiteral("ZC1"),
                      {{"CONS", "100", "1"}});
        data.document(QStringLiteral("NOTA"), 2, QDate(2026, 5, 3), QStringLiteral("C"), QStringLiteral("ZC1"),
                      {{"CONS", "200", "1"}});
        // Number 30 lies in May but outside a range of 1 to 20, while number 3 below lies inside
        // that range but in June. The number limit and the date limit thus each have one note to
        // leave out.
        data.document(QStringLiteral("NOTA"), 30, QDate(2026, 5, 20), QStringLiteral("C"), QStringLiteral("ZC1"),
                      {{"CONS", "300", "1"}});
        data.document(QStringLiteral("NOTA"), 3, QDate(2026, 6, 1), QStringLiteral("C"), QStringLiteral("ZC1"),
                      {{"CONS", "400", "1"}});
    }
    QTemporaryDir out;
};

TEST_P(DocPrintWindow, TheKeyOpensTheSingleDocumentPrintOfTheTypeAndRange) {
    login();
    frmPrtDoc* w = open(QStringLiteral("vendite\\docprt\\NOTA\\1\\20"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Stampa documenti"));
    EXPECT_EQ(w->printType(), 0);
    EXPECT_EQ(w->text(QStringLiteral("txt(0)")), QStringLiteral("NOTA"));
    EXPECT_EQ(w->text(QStringLiteral("pnl(0)")), QStringLiteral("Notula"));
    EXPECT_EQ(w->text(QStringLiteral("txt(9)")), QStringLiteral("1"));
    EXPECT_EQ(w->text(QStringLiteral("txt(11)")), QStringLiteral("20"));
    // The current month of the fiscal year.
    EXPECT_EQ(w->text(QStringLiteral("txt(4)")), QStringLiteral("01/05/2026"));
    EXPECT_EQ(w->text(QStringLiteral("txt(5)")), QStringLiteral("31/05/2026"));
    EXPECT_GE(w->combo(QStringLiteral("cbo(2)"))->count(), 1) << "the layouts of the type";
    EXPECT_FALSE(w->control(QStringLiteral("txt(12)"))->isEnabled());
    // The part before the colon is the state code, and one entry can join two codes. The last
    // entry carries no code.
    EXPECT_EQ(items(w, "cbo(1)"), QStringList({"0: Nuovo", "7: Parz. completato", "0,7: Nuovo + Parz. completato",
                                              "10: Completato", "(tutti)"}));
    // isVisibleTo asks whether the control would show if w were shown, so the answer does not
    // depend on the main window being on screen.
    EXPECT_FALSE(w->control(QStringLiteral("txt(17)"))->isVisibleTo(w)) << "no condominium module";
    EXPECT_LE(w->window()->height(), 768);

    // The same key while open only brings it forward.
    w->setText(QStringLiteral("txt(11)"), QStringLiteral("5"));
    open(QStringLiteral("vendite\\docprt\\FATT\\1\\9"));
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(w->text(QStringLiteral("txt(0)")), QStringLiteral("NOTA"));
    EXPECT_EQ(w->text(QStringLiteral("txt(11)")), QStringLiteral("5"));

    // A list type takes the whole fiscal year and a title; back to single documents, the month again.
    w->selectPrintType(1);
    // Choosing the type rewrites both dates, replacing the month set when the window opened.
    EXPECT_EQ(w->text(QStringLiteral("txt(4)")), QStringLiteral("01/01/2026"));
    EXPECT_EQ(w->text(QStringLiteral("txt(5)")), QStringLiteral("31/12/2026"));
    EXPECT_TRUE(w->control(QStringLiteral("txt(12)"))->isEnabled());
    EXPECT_EQ(w->combo(QStringLiteral("cbo(2)"))->count(), 0);
    w->setText(QStringLiteral("txt(12)"), QStringLiteral("Titolo"));
    w->selectPrintType(0);
    EXPECT_EQ(w->text(QStringLiteral("txt(12)")), QString());
    EXPECT_EQ(w->text(QStringLiteral("txt(4)")), QStringLiteral("01/05/2026"));

    // The pro-forma category's states; an unknown type is refused.
    w->setDocumentType(QStringLiteral("prof"));
    EXPECT_EQ(w->text(QStringLiteral("txt(0)")), QStringLiteral("PROF"));
    // The codes 7 and 10 are the same as for NOTA above; the wording after them changes with the
    // category.
    EXPECT_EQ(items(w, "cbo(1)").value(1), QStringLiteral("7: Parz. pagato"));
    EXPECT_EQ(items(w, "cbo(1)").value(3), QStringLiteral("10: Pagato"));
    const qsizetype shown = prompter_.shown.size();
    w->setText(QStringLiteral("txt(0)"), QStringLiteral("NOPE"));
    EXPECT_FALSE(w->Validate(0, w->control(QStringLiteral("txt(0)"))));
    EXPECT_EQ(prompter_.since(shown).size(), 1);
}

TEST_P(DocPrintWindow, TheProFormaKeyListsTheNotesToCollect) {
    login();
    frmPrtDoc* w = open(QStringLiteral("zaru\\docprtprof"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->printType(), 4);
    EXPECT_EQ(w->text(QStringLiteral("txt(0)")), QStringLiteral("PROF"));
    EXPECT_EQ(w->combo(QStringLiteral("cbo(1)"))->currentText(), QStringLiteral("0,7: Nuovo + Parz. pagato"));
    EXPECT_EQ(w->combo(QStringLiteral("cbo(4)"))->currentText(), QStringLiteral("0,7: Nuovo + Parz.evaso"));
    EXPECT_EQ(w->text(QStringLiteral("txt(12)")), QStringLiteral("Elenco proforma da incassare"));
    // The selection carries the codes alone: "0,7" out of the entry "0,7: Nuovo + Parz. pagato".
    EXPECT_EQ(w->selection().states, QStringLiteral("0,7"));
}

TEST_P(DocPrintWindow, ConfirmPrintsTheSummaryListToPdf) {
    login();
    documents();
    frmPrtDoc* w = open(QStringLiteral("vendite\\docprt\\NOTA"));
    ASSERT_TRUE(w);
    // The type comes before the texts because selecting it resets the dates to 01/01 and 31/12. An
    // end date typed earlier would be overwritten, and June's note would enter the list.
    w->selectPrintType(1);
    w->setText(QStringLiteral("txt(12)"), QStringLiteral("Notule di maggio"));
    w->setText(QStringLiteral("txt(5)"), QStringLiteral("31/05/2026"));
    const QString pdf = out.filePath(QStringLiteral("elenco.pdf"));
    const qsizetype shown = prompter_.shown.size();
    {
        // The runner answers the output dialog for as long as it lives, so it is kept in a
        // variable across the click and ends with the block.
        const auto runner = AnswerPdf(pdf);
        w->confirmButton()->click();
    }
    // The user is told where the file went.
    EXPECT_EQ(prompter_.since(shown), QStringList{QStringLiteral("Il file PDF è stato salvato in:\n") + pdf});
    // Text taken from a PDF may break anywhere, so runs of white space are reduced to single
    // blanks before phrases are searched.
    const QString text = PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Notule di maggio"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tipo documenti: Notula - Dal 01/01/2026 al 31/05/2026")));
    // 100 + 200 + 300. The key gave no number range, so note 30 counts here.
    EXPECT_TRUE(text.contains(QStringLiteral("600,00"))) << "the three notes of May";
    EXPECT_FALSE(text.contains(QStringLiteral("400,00")));
}

TEST_P(DocPrintWindow, ConfirmPrintsTheRangeOneByOneInOnePreview) {
    login();
    documents();
    frmPrtDoc* w = open(QStringLiteral("vendite\\docprt\\NOTA\\1\\20"));
    ASSERT_TRUE(w);
    reports::ReportViewer viewer;
    app();
    reports::cReport* report = host::Host().ReportObject();
    ASSERT_TRUE(report);
    // The report keeps pointing at this local viewer until it is given null below. That happens
    // before the remaining assertions, so a failed one cannot leave the pointer behind.
    report->ImpostaViewer(&viewer);
    {
        // The window's output dialog, then each document's own.
        ScopedModalRunner runner([&](QDialog& dialog) {
            // The cast to a reference throws if another kind of dialog appears, so an unexpected
            // question fails the test.
            dynamic_cast<reports::frmPrint&>(dialog).chooseTile(2);
            return dialog.result();
        });
        w->confirmButton()->click();
    }
    report->ImpostaViewer(nullptr);
    ASSERT_TRUE(viewer.report());
    EXPECT_EQ(viewer.pageCount(), 2) << "notes 1 and 2 of May; 30 is outside the range";
}

// Print type 0 to the printer with 3 copies chosen in the output dialog:
// each document prints 3 copies and the session keeps them.
TEST_P(DocPrintWindow, TheCopiesConfirmedAreTheCopiesPrinted) {
    login();
    documents();
    frmPrtDoc* w = open(QStringLiteral("vendite\\docprt\\NOTA\\1\\2"));
    ASSERT_TRUE(w);
    std::vector<short> printed;
    // The session's context is copied, and the provider hands out that copy with docPrint replaced
    // by a function that records the copies and prints nothing.
    const reports::PrintContext session = reports::CurrentPrintContext();
    reports::SetPrintContextProvider([session, &printed] {
        reports::PrintContext p = session;
        p.docPrint = [&printed](int, long long, const QString&, short, short copies) {
            printed.push_back(copies);
            return 0L;
        };
        return p;
    });
    {
        const auto runner = AnswerPrinter(QStringLiteral("Ufficio"), 3);
        w->confirmButton()->click();
    }
    // Puts the session's own context back, because the provider above refers to the local vector
    // printed.
    InstallPrintContext(*session_);
    // One entry for each of notes 1 and 2, with 3 copies each.
    EXPECT_EQ(printed, (std::vector<short>{3, 3}));
    EXPECT_EQ(session_->session().PrinterCopies, 3);
}

VELMARP_ON_BOTH_ENGINES(DocPrintWindow);

}  // namespace
}  // namespace velmarp::test
