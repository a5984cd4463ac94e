/*
 * Renders a fixture report and checks what output leaves on disk: the text and page data read back
 * from a PDF, and the error number raised when nothing can be written. Movements() reads, fills in
 * and draws the report anew for each call, so the tests share no drawn pages. Both output paths,
 * direct PDF and print job, start from that same drawing.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ReportFixtures.h"
#include "engine/FormulaLiteral.h"
#include "engine/ReportError.h"
#include "engine/ReportRequest.h"
#include "output/ReportOutput.h"

using namespace velmarp;
using namespace velmarp::reports;
using namespace velmarp::reports::test;

namespace {

DrawnReport Movements() {
    MemoryRowSource src = MovementsSource(2);
    ReportTemplate t = ReadTemplateFile(ReportFixture("movimenti.rpt"));
    ReportRequest req;
    req.formulas = QStringList{FormulaAssignment("IDPC", Value("PC1"))};
    // RenderReport gets the request only through the template, so it has to be applied before
    // drawing.
    ApplyRequest(t, req, src);
    return RenderReport(t, src);
}

}  // namespace

TEST(ReportOutput, PdfCarriesTheTextOfEveryPage) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("movimenti.pdf");
    WritePdf(Movements(), pdf);
    const QString text = PdfText(pdf);
    // Each page's text ends with a form feed; skipping empty parts drops the piece after the last
    // one.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    // Fatal, because pages[1] is read below.
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Elenco PC1"));
    EXPECT_TRUE(pages[0].contains("Cliente: Beta \"la migliore\""));
    EXPECT_TRUE(pages[0].contains("Pagina 1 di 2"));
    EXPECT_TRUE(pages[1].contains("Totale generale: 60,00"));
    EXPECT_TRUE(pages[1].contains("Pagina 2 di 2"));

    QProcess info;
    info.start(QStandardPaths::findExecutable("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QRegularExpression("Pages:\\s+2"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains("landscape") || meta.contains(QRegularExpression("Page size:\\s+283"))) << meta.toStdString();
}

TEST(ReportOutput, PrintJobReplaysThePagesAndRefusesUnknownPrinters) {
    QTemporaryDir dir;
    const QString out = dir.filePath("stampa.pdf");
    // With a file path and no printer name the job ends in a PDF, so no installed printer is
    // needed.
    PrintReport(Movements(), PrintJob{QString(), 2, out});
    EXPECT_TRUE(PdfText(out).contains("Totale generale: 60,00"));

    try {
        PrintReport(Movements(), PrintJob{"Stampante che non esiste", 1, QString()});
        ADD_FAILURE() << "printed on a printer that does not exist";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.number(), kOutput);
    }
    try {
        // QTemporaryDir creates only its own folder; the missing subfolders must give an error.
        WritePdf(Movements(), dir.filePath("cartella/mancante/x.pdf"));
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.number(), kOutput);
    }
}
