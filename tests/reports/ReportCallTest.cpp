/*
 * Runs prints of the fixture's rows through StampaReport and reads each result back from where it
 * landed: the text of a PDF, the recorded printer jobs, the report in a preview viewer or the
 * saved template. Settings come either from fields of the report object or from arguments of the
 * call, and several tests check which of the two applies. A print answers 0 or the number of its
 * error, and an error also shows a box, so the tests queue the box's answer before the call and
 * count the boxes after it. GoogleTest builds the fixture anew for each test, so database, folders
 * and prompts start fresh. The last test looks for a template file by name, without printing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ReportCallFixtures.h"
#include "core/Clock.h"
#include "engine/FormulaLiteral.h"
#include "files/UniqueId.h"
#include "engine/ReportError.h"
#include "engine/TemplateReader.h"
#include "lookup/ReportFileLookup.h"
#include "print/DirectPrinter.h"
#include "windows/ReportViewer.h"
#include "windows/frmReport.h"

using namespace velmarp;
using namespace velmarp::reports;
using namespace velmarp::reports::test;

TEST_F(ReportCallTest, PdfDestinationWritesTheWorkstationsRowsUnderTheTitle) {
    report->Title = QStringLiteral("Elenco clienti");
    report->Destination = DestinationPdf;
    report->SpoolName = out.filePath(QStringLiteral("elenco.pdf"));
    // Row selection goes through the formula IDPC, which the template compares with the IDPC
    // column. The quotes inside the subtitle check that FormulaAssignment escapes them, since the
    // text has to come out with its quotes.
    report->ReportFormulas = QStringList{FormulaAssignment(QStringLiteral("IDPC"), Value("PC1")),
                                         FormulaAssignment(QStringLiteral("SubTitle"), Value("Marzo \"2024\""))};
    short destination = 0;  // the object's destination applies and comes back
    EXPECT_EQ(report->StampaReport(elenco(), QString(), std::nullopt, destination), 0);
    EXPECT_EQ(destination, DestinationPdf);
    const QString text = PdfText(report->SpoolName);
    EXPECT_TRUE(text.contains(QStringLiteral("Elenco clienti")));
    EXPECT_TRUE(text.contains(QStringLiteral("Marzo \"2024\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("A - Cliente A")));
    EXPECT_TRUE(text.contains(QStringLiteral("Voce 3 del cliente B")));
    EXPECT_TRUE(text.contains(QStringLiteral("Totale generale")));
    // Each of the three clients has rows of 100, 200 and 300, so 600 a client and 1800 in all,
    // written with Italian separators. The other workstation's 5 would make it 1.805,00.
    EXPECT_TRUE(text.contains(QStringLiteral("1.800,00")));
    EXPECT_FALSE(text.contains(QStringLiteral("Non mia")));
    // Groups in their order, whatever the order of the rows in the table.
    EXPECT_LT(text.indexOf(QStringLiteral("A - Cliente A")), text.indexOf(QStringLiteral("C - Cliente C")));

    // A title and formulas given to the call win over the object's; a device name is the file.
    const QString other = out.filePath(QStringLiteral("altra.pdf"));
    // The object still holds the formula for PC1 here. The call's list asks for PC2, so finding
    // that workstation's single row and none of client A's shows which one was used.
    EXPECT_EQ(report->StampaReport(elenco(), QStringLiteral("Altra postazione"),
                                   QStringList{QStringLiteral("IDPC=\"PC2\"")}, DestinationPdf, 0, other),
              0);
    const QString otherText = PdfText(other);
    EXPECT_TRUE(otherText.contains(QStringLiteral("Non mia")));
    EXPECT_FALSE(otherText.contains(QStringLiteral("Voce 1 del cliente A")));
    EXPECT_TRUE(prompts.asked().empty());
}

// The named template does not exist, and opening it would give kTemplateUnreadable, as the first
// case of the failures test shows. An answer of 0 without a box therefore proves that the call
// returned earlier, both with the grid set on the object and with it given to the call.
TEST_F(ReportCallTest, GridDestinationReturnsAtOnceWithoutOpeningTheTemplate) {
    report->Destination = DestinationGrid;
    short destination = 0;
    EXPECT_EQ(report->StampaReport(reports.filePath(QStringLiteral("manca.rpt")), QString(), std::nullopt, destination), 0);
    EXPECT_EQ(report->StampaReport(reports.filePath(QStringLiteral("manca.rpt")), QString(), std::nullopt,
                                   DestinationGrid),
              0);
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(ReportCallTest, FailuresShowTheErrorBoxAndAnswerTheirNumber) {
    // A template over a table the company database lacks.
    QFile missingTable(reports.filePath(QStringLiteral("mancante.rpt")));
    // The template itself is well formed, so reading it succeeds and the failure comes from the
    // database, which has no such table.
    ASSERT_TRUE(missingTable.open(QIODevice::WriteOnly));
    missingTable.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="X"><data><table name="TabellaCheNonEsiste"/></data>
<detail height="5"><field x="0" y="0" width="50" height="5">{TabellaCheNonEsiste.Codice}</field></detail></report>)");
    missingTable.close();

    // One failing print. The formulas, file and PDF name go to the call, while the sort goes
    // through the object's SortFields; nullopt there means that the caller sets no sort.
    struct Case {
        const char* what;
        QString file;
        QStringList formulas;
        std::optional<QStringList> sort;
        QString pdf;
        long number;
    };
    const QString pdf = out.filePath(QStringLiteral("x.pdf"));
    // Each case breaks one thing and keeps the rest valid, so the number can only come from that
    // fault: the second lacks its closing quote, the third its equals sign. The last case is right
    // up to the moment the PDF is written into a folder that does not exist.
    const std::vector<Case> cases = {
        {"missing template", reports.filePath(QStringLiteral("manca.rpt")), {"IDPC=\"PC1\""}, std::nullopt, pdf, kTemplateUnreadable},
        {"formula that does not parse", elenco(), {"IDPC=\"PC1"}, std::nullopt, pdf, kFormulaSyntax},
        {"formula without =", elenco(), {"IDPC"}, std::nullopt, pdf, kFormulaAssignment},
        {"sort field without table", elenco(), {"IDPC=\"PC1\""}, QStringList{"{Codice}"}, pdf, kSortFieldName},
        {"table the database lacks", missingTable.fileName(), {}, std::nullopt, pdf, kDataSource},
        {"PDF in a missing folder", elenco(), {"IDPC=\"PC1\""}, std::nullopt,
         out.filePath(QStringLiteral("manca/x.pdf")), kOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The object is reused, so each round starts from Init, with the dialogs turned off after
        // it as in the fixture. SortFields is assigned even when it is nullopt, or the {Codice} of
        // one case would still be there in the next.
        report->Init();
        report->PDF_ShowUI = false;
        report->SortFields = c.sort;
        // The list of boxes grows over the whole loop, so the check is for one more than before,
        // not for a fixed count.
        const size_t before = prompts.asked().size();
        prompts.answer(PromptAnswer::Ok);
        EXPECT_EQ(report->StampaReport(c.file, QString(), c.formulas, DestinationPdf, 0, c.pdf), c.number);
        ASSERT_EQ(prompts.asked().size(), before + 1);
        const PromptRequest& box = prompts.asked().back();
        EXPECT_EQ(box.title, QStringLiteral("Stampa Report"));
        EXPECT_EQ(box.icon, PromptIcon::Warning);
        // The number in the box is the one the call answers, followed by a line break and then the
        // description, which is left open here.
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Errore: %1\n").arg(c.number))) << box.text.toStdString();
    }
    // The five cases that share this path all failed, and none may leave a file there, not even a
    // partial one.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportCallTest, PrinterDestinationPrintsTheResolvedCopiesOnTheCurrentPrinter) {
    std::vector<PrintJob> jobs;
    const QString printed = out.filePath(QStringLiteral("stampante.pdf"));
    // Takes the place of the real printer: it notes the job as the report object resolved it, then
    // prints to a file with the same copies. The lambda refers to locals of this test while the
    // report belongs to the fixture and outlives them, so nothing may be printed after the body
    // ends.
    report->setPrinterOutput([&](const DrawnReport& drawn, const PrintJob& job) {
        jobs.push_back(job);
        PrintReport(drawn, PrintJob{QString(), job.copies, printed});
    });
    report->DefaultCopies = 3;
    report->Destination = DestinationPrinter;
    // DestinationNone leaves the choice to the object's Destination, and without a copies argument
    // DefaultCopies applies, hence 3. The next call names both itself, and its 2 copies win over
    // the 3.
    EXPECT_EQ(report->StampaReport(elenco(), QString(), QStringList{"IDPC=\"PC1\""}, DestinationNone), 0);
    EXPECT_EQ(report->StampaReport(elenco(), QString(), QStringList{"IDPC=\"PC1\""}, DestinationPrinter, 2), 0);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].copies, 3);
    EXPECT_EQ(jobs[1].copies, 2);
    EXPECT_EQ(jobs[0].printerName, CurrentPrinter().deviceName());
    EXPECT_TRUE(PdfText(printed).contains(QStringLiteral("Voce 2 del cliente C")));
}

TEST_F(ReportCallTest, PreviewGoesToTheOneWindowOrToTheViewerSet) {
    report->Destination = DestinationPreview;
    report->Title = QStringLiteral("Anteprima elenco");
    EXPECT_EQ(report->StampaReport(elenco(), QString(), QStringList{"IDPC=\"PC1\""}, DestinationNone), 0);
    // Taken by reference, so that its address can be compared after the second preview to show
    // that no other window was made.
    frmReport& window = frmReport::instance();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("Anteprima elenco")));
    ASSERT_GE(window.viewer().pageCount(), 1);
    EXPECT_EQ(window.viewer().currentPage(), 1);
    // Pages count from 1 in the viewer but from 0 in texts(). Client A is on the first page
    // although C was inserted first, because the groups are sorted.
    EXPECT_TRUE(window.viewer().report()->texts(0).contains(QStringLiteral("Voce 1 del cliente A")));

    // A later preview replaces the report in the same window.
    EXPECT_EQ(report->StampaReport(elenco(), QStringLiteral("Seconda"), QStringList{"IDPC=\"PC2\""},
                                   DestinationPreview),
              0);
    EXPECT_EQ(&frmReport::instance(), &window);
    EXPECT_TRUE(window.viewer().report()->texts(0).contains(QStringLiteral("Non mia")));

    // With a viewer of the caller's, the window is left alone.
    ReportViewer own;
    // The viewer is a local of this test, so the report object has to let go of it again, with
    // nullptr, before the body ends.
    report->ImpostaViewer(&own);
    EXPECT_EQ(report->StampaReport(elenco(), QStringLiteral("Terza"), QStringList{"IDPC=\"PC1\""}, DestinationPreview), 0);
    EXPECT_GE(own.pageCount(), 1);
    EXPECT_TRUE(own.report()->texts(0).contains(QStringLiteral("Voce 1 del cliente A")));
    // The window still shows the PC2 row of the second preview, so the third one did not reach it.
    EXPECT_TRUE(window.viewer().report()->texts(0).contains(QStringLiteral("Non mia")));
    report->ImpostaViewer(nullptr);
    window.close();
}

TEST_F(ReportCallTest, UpdateModeSavesTheStoredTemplateBackWithoutABackup) {
    // A template written without a format version comes back with the current one.
    QFile file(elenco());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    // Works on the copy in the reports folder, not on the shipped template. The match includes
    // both blanks, so version has to be the first attribute of the root element for the text to
    // change.
    xml.replace("<report version=\"1\" ", "<report ");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    file.close();

    report->UpdateReportMode = true;
    // Together with the title and the IDPC formula of the call, this makes three settings of one
    // print; the checks on the template read back look at each of them.
    report->SelectionFormula = QStringLiteral("{zTEMP_StampaElenco.Gruppo} = \"A\"");
    EXPECT_EQ(report->StampaReport(elenco(), QStringLiteral("Solo A"), QStringList{"IDPC=\"PC1\""}, DestinationPdf, 0,
                                   out.filePath(QStringLiteral("a.pdf"))),
              0);
    // A backup is named after the template with an ending added, so it too would contain "elenco"
    // and show up in this list.
    EXPECT_EQ(QDir(reports.path()).entryList(QDir::Files).filter(QStringLiteral("elenco")),
              QStringList{QStringLiteral("elenco.generico.rpt")});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_TRUE(saved.contains("version=\"1\""));
    // What one print set is not kept in the template.
    ReportTemplate back = ReadTemplateFile(elenco());
    EXPECT_EQ(back.title, QStringLiteral("Elenco"));
    EXPECT_EQ(back.selection, QStringLiteral("{zTEMP_StampaElenco.IDPC} = {@IDPC}"));
    // The template's own empty text, not the "PC1" that the print assigned.
    EXPECT_EQ(back.formula(QStringLiteral("IDPC"))->text, QStringLiteral("\"\""));
}

// When the new file cannot be written, or the template cannot be moved to its
// backup, the save stops with the error box and the template is as it was.
TEST_F(ReportCallTest, AFailedSaveBackLeavesTheTemplateAsItWas) {
    // With the clock standing still, the backup's name can be worked out before the save: year,
    // month and day in two digits each, a blank, then hour and minute. SetClock gets the address
    // of a local, so it is set back to nullptr at the end.
    FixedClock clock(LocalDateTime(QDate(2026, 3, 15), QTime(10, 30)));
    SetClock(&clock);
    QFile file(elenco());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();
    // A folder where the save wants a file makes that step fail.
    const QString blocked[] = {elenco() + QLatin1Char('.') + UniqueId(), elenco() + QStringLiteral(".bkp260315 1030")};
    report->UpdateReportMode = true;
    for (const QString& inTheWay : blocked) {
        SCOPED_TRACE(inTheWay.toStdString());
        // The inner folder keeps the obstacle from being empty, so neither a rename over it nor a
        // plain removal can clear it away.
        ASSERT_TRUE(QDir().mkpath(inTheWay + QStringLiteral("/occupato")));
        prompts.answer(PromptAnswer::Ok);
        EXPECT_NE(report->StampaReport(elenco(), QStringLiteral("Prova"), QStringList{"IDPC=\"PC1\""}, DestinationPdf, 0,
                                       out.filePath(QStringLiteral("prova.pdf"))),
                  0);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), original);
        file.close();
        // Cleared before the next round, so that the second round fails at the backup and not at
        // the first step again.
        EXPECT_TRUE(QDir(inTheWay).removeRecursively());
        EXPECT_EQ(QDir(reports.path()).entryList(QDir::Files).filter(QStringLiteral("elenco")),
                  QStringList{QStringLiteral("elenco.generico.rpt")})
            << "nothing left beside the template";
    }
    EXPECT_EQ(prompts.asked().size(), 2u);
    SetClock(nullptr);
}

TEST_F(ReportCallTest, FindReportFileWarnsUnlessQuiet) {
    // The letter case of the name asked for does not matter, and the answer has the spelling of
    // the file on disk. The last argument is the quiet flag; it is false here, and still no box
    // appears because the file is found.
    EXPECT_EQ(FindReportFile(reports.path(), QString(), QStringLiteral("ELENCO.generico.RPT"), false), elenco());
    EXPECT_TRUE(FindReportFile(reports.path(), QStringLiteral("X1"), QStringLiteral("manca.rpt"), true).isEmpty());
    EXPECT_TRUE(prompts.asked().empty());
    prompts.answer(PromptAnswer::Ok);
    EXPECT_TRUE(FindReportFile(reports.path(), QStringLiteral("X1"), QStringLiteral("manca.rpt"), false).isEmpty());
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Report di stampa non trovato! [manca.rpt]"));
    EXPECT_EQ(prompts.asked()[0].icon, PromptIcon::Warning);
}
