/*
 * Checks the report viewer and the window around it on reports drawn from memory rows. A helper
 * reads a template, applies a request and renders it into a shared report that viewer and window
 * then show. The viewer tests cover page moves, zoom limits, painting and the wheel. The window
 * tests use one shared instance with scripted file dialogs, whose answers must be queued before an
 * export asks for them, and close the window again at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStandardPaths>
#include <QToolButton>
#include <QTemporaryDir>
#include <functional>

#include "ReportFixtures.h"
#include "engine/FormulaLiteral.h"
#include "engine/ReportRequest.h"
#include "support/ScriptedDialogs.h"
#include "windows/ReportViewer.h"
#include "windows/frmReport.h"

using namespace velmarp;
using namespace velmarp::reports;
using namespace velmarp::reports::test;

namespace {

// More rows per client make a longer report: 20 give at least three pages for the page moves, 2
// are enough for an export.
std::shared_ptr<const DrawnReport> Movements(int rowsPerClient) {
    MemoryRowSource src = MovementsSource(rowsPerClient);
    ReportTemplate t = ReadTemplateFile(ReportFixture("movimenti.rpt"));
    ReportRequest req;
    req.formulas = QStringList{FormulaAssignment("IDPC", Value("PC1"))};
    ApplyRequest(t, req, src);
    return std::make_shared<const DrawnReport>(RenderReport(t, src));
}

}  // namespace

TEST(ReportPreview, PageMovesStayWithinTheReport) {
    ReportViewer viewer;
    // Page 0 means that no report is loaded; with one loaded, pages count from 1.
    EXPECT_EQ(viewer.currentPage(), 0);
    viewer.nextPage();  // nothing to show: nothing moves
    EXPECT_EQ(viewer.currentPage(), 0);

    const auto report = Movements(20);
    const int count = int(report->pages.size());
    ASSERT_GE(count, 3);
    viewer.setReport(report);
    EXPECT_EQ(viewer.pageCount(), count);
    struct Move {
        const char* what;
        std::function<void()> move;
        int page;
    };
    // The moves run in this order on one viewer, so each starts from the page the last one left.
    // Numbers outside the report go to the nearest page: count + 5 to the last, -3 to the first.
    const std::vector<Move> moves = {
        {"previous on the first", [&] { viewer.previousPage(); }, 1},
        {"next", [&] { viewer.nextPage(); }, 2},
        {"last", [&] { viewer.lastPage(); }, count},
        {"next on the last", [&] { viewer.nextPage(); }, count},
        {"a page beyond the end", [&] { viewer.showPage(count + 5); }, count},
        {"a page before the first", [&] { viewer.showPage(-3); }, 1},
        {"a page in the middle", [&] { viewer.showPage(2); }, 2},
        {"first", [&] { viewer.firstPage(); }, 1},
    };
    for (const Move& m : moves) {
        m.move();
        EXPECT_EQ(viewer.currentPage(), m.page) << m.what;
    }
    // Zoom is held between 0.1 and 8, so a zero cannot make the page vanish.
    viewer.setZoom(100);
    EXPECT_DOUBLE_EQ(viewer.zoom(), 8.0);
    viewer.setZoom(0);
    EXPECT_DOUBLE_EQ(viewer.zoom(), 0.1);
}

TEST(ReportPreview, ViewerDrawsThePageShown) {
    ReportViewer viewer;
    viewer.resize(700, 900);
    viewer.setReport(Movements(20));
    viewer.setZoom(1.0);
    const QImage first = viewer.viewport()->grab().toImage();
    viewer.nextPage();
    const QImage second = viewer.viewport()->grab().toImage();
    EXPECT_NE(first, second);
    viewer.previousPage();
    // Going back must paint exactly the first picture again, with nothing left over from page two.
    EXPECT_EQ(viewer.viewport()->grab().toImage(), first);
}

// A notch of the wheel moves the page by a few of its lines, Ctrl with the wheel zooms.
TEST(ReportPreview, TheWheelScrollsByLines) {
    ReportViewer viewer;
    viewer.resize(300, 150);  // lower than the small test page
    viewer.setReport(Movements(20));
    viewer.setZoom(1.0);
    viewer.show();
    QApplication::processEvents();  // laid out: the page is taller than the window
    // Without a range to scroll, the notch below could not move the page and the test would prove
    // nothing.
    ASSERT_GT(viewer.verticalScrollBar()->maximum(), 0);
    auto notch = [&](Qt::KeyboardModifiers modifiers) {
        const QPointF at = viewer.viewport()->rect().center();
        // An angle of -120 is one notch towards the user, which scrolls down.
        QWheelEvent wheel(at, viewer.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer.viewport(), &wheel);
    };
    notch(Qt::NoModifier);
    // A line is 14 points turned into pixels and cut to a whole number. At 96 dpi that is 14 * 96
    // / 72 = 18.67, so 18, and with three lines a notch the bar moves to 54.
    const int line = int(14 * viewer.logicalDpiY() / 72.0);
    EXPECT_EQ(viewer.verticalScrollBar()->value(), QApplication::wheelScrollLines() * line);
    notch(Qt::ControlModifier);
    // The same notch with Ctrl takes the zoom from 1.0 to 0.8.
    EXPECT_DOUBLE_EQ(viewer.zoom(), 0.8);
}

TEST(ReportPreview, WindowExportsTheReportShownToPdf) {
    velmarp::test::ScriptedFileDialogs files;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("anteprima.pdf");
    // Two answers for two exports: the first gives a path, the empty one stands for a cancelled
    // dialog.
    files.answer(pdf).answer(QString());
    frmReport& window = frmReport::instance();
    window.showReport(Movements(2));
    EXPECT_TRUE(window.isVisible());
    window.exportReport();
    ASSERT_TRUE(QFile::exists(pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4) == "%PDF");
    window.exportReport();  // cancelled: nothing written, nothing asked
    // Both answers are used up, so the second export did open its dialog before giving up.
    EXPECT_EQ(files.pending(), 0);
    window.close();
}

TEST(ReportPreview, WindowOpensAtThePageWidthClosesOnEscAndProposesTheDocumentsName) {
    velmarp::test::ScriptedFileDialogs files;
    files.answer(QString());
    frmReport& window = frmReport::instance();
    window.resize(900, 700);
    window.showReport(Movements(2), QStringLiteral("Fattura 2026-A0012"));
    ReportViewer& viewer = window.viewer();
    // The page size is in points, 72 to the inch, so this is the page's width in pixels at zoom 1.
    const double widthAtOne = viewer.report()->pageSizePt.width() * viewer.logicalDpiX() / 72.0;
    // The page fills the view less a margin of 12 pixels on each side; the tolerance of 30 leaves
    // room for details such as a scroll bar.
    EXPECT_NEAR(viewer.zoom() * widthAtOne, viewer.viewport()->width() - 2 * 12, 30) << "the page's width fills the view";
    // "Salva come PDF": the user's documents folder and the name of what is printed.
    window.exportReport();
    // The dialog was cancelled, but the name proposed to it has been recorded and can be checked.
    ASSERT_EQ(files.asked().size(), 1u);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(files.asked()[0].dir, QDir(documents).filePath(QStringLiteral("Fattura 2026-A0012.pdf")));
    auto* close = window.findChild<QToolButton*>(QStringLiteral("cmdChiudi"));
    ASSERT_NE(close, nullptr);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &esc);
    EXPECT_FALSE(window.isVisible());
    // The same window has to open again after Esc, so that the close button can be tried as well.
    window.showReport(Movements(2));
    close->click();
    EXPECT_FALSE(window.isVisible());
}
