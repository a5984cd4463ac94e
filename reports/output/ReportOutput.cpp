/*
 * Sends a drawn report to a PDF file or a printer. WritePdf and PrintReport each set up their
 * device completely, then pass it to paintAll, which opens one painter, draws the pages through
 * RenderPage and closes it. A step that fails ends in outputError.
 */
#include "output/ReportOutput.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "engine/ReportError.h"
#include "output/PageRenderer.h"

namespace velmarp::reports {
namespace {

constexpr int kPdfDpi = 1200;

[[noreturn]] void outputError(const QString& why) { throw ReportError(kOutput, why); }

// With no margins the page's origin is the corner of the paper, so positions in the drawn report
// count from the paper edge.
QPageLayout layoutOf(const DrawnReport& r) {
    return QPageLayout(r.pageSize, r.orientation, QMarginsF(0, 0, 0, 0));
}

// Both callers pass the same object as device and paged: one view is painted on, the other starts
// new pages.
void paintAll(QPaintDevice& device, QPagedPaintDevice& paged, const DrawnReport& r, double pixelsPerPoint,
              const QString& what) {
    QPainter painter;
    if (!painter.begin(&device)) outputError(QStringLiteral("Impossibile scrivere %1").arg(what));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (size_t i = 0; i < r.pages.size(); ++i) {
        // The device already starts on its first page, so three pages need two newPage calls; one
        // more would leave a blank page.
        if (i > 0 && !paged.newPage()) outputError(QStringLiteral("Impossibile aggiungere una pagina a %1").arg(what));
        RenderPage(painter, r.pages[i], pixelsPerPoint);
    }
    if (!painter.end()) outputError(QStringLiteral("Impossibile completare %1").arg(what));
}

}  // namespace

void WritePdf(const DrawnReport& report, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(kPdfDpi);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("VELMARP"));
    writer.setPageLayout(layoutOf(report));
    paintAll(writer, writer, report, kPdfDpi / 72.0, QStringLiteral("il file PDF %1").arg(path));
}

void PrintReport(const DrawnReport& report, const PrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    if (!job.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(job.outputFile);
    } else {
        if (!job.printerName.isEmpty()) {
            // The name is checked before it is set, so an unknown printer stops the job with its
            // name in the message.
            if (QPrinterInfo::printerInfo(job.printerName).isNull())
                outputError(QStringLiteral("Stampante non disponibile: %1").arg(job.printerName));
            printer.setPrinterName(job.printerName);
        }
        if (!printer.isValid()) outputError(QStringLiteral("Nessuna stampante disponibile"));
    }
    printer.setDocName(report.title);
    printer.setCopyCount(std::max(1, job.copies));
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(report));
    // Read after the printer is chosen, because the resolution depends on it: 600 dpi gives 8.33
    // pixels per point.
    const double pixelsPerPoint = printer.resolution() / 72.0;
    paintAll(printer, printer, report, pixelsPerPoint,
             QStringLiteral("sulla stampante %1").arg(job.printerName.isEmpty() ? printer.printerName() : job.printerName));
}

}  // namespace velmarp::reports
