/*
 * Prints a grid in two steps: a layout turns its shown rows and columns into pages of placed texts
 * and lines, then a painter draws those pages. The layout takes its measures from the device it is
 * given (resolution, paper, font metrics), so its pages suit only that device. The preview
 * therefore lays the grid out again for each paint request, while a direct print does so once per
 * attempt. Errors of the print go to the error reporter, and a retry starts over with a new
 * printer object.
 */
#include "grid/GridPrint.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "core/Clock.h"
#include "dialogs/ModalRunner.h"
#include "errors/ErrorNumbers.h"
#include "errors/ErrorReporter.h"
#include "grid/DataGrid.h"
#include "print/DirectPrinter.h"

namespace velmarp {

namespace {

// Margins in twips: left, top, right, bottom, and the gap under the title.
constexpr double MarginLeft = 300, MarginTop = 400, MarginRight = 400, MarginBottom = 600, TitleGap = 400;
// In twips too. The band is kept free on each page however short the title is, so the table starts
// 750 + 400 = 1150 twips below the top margin.
constexpr double TitleHeight = 750;
const QColor TitleColour(0, 0, 255);

// A column that gets printed: `position` is its index in the grid, which hidden columns make
// differ from its index here, and `width` is in device units.
struct Column {
    int position;
    double width;
    int alignment;
};

// Any alignment other than right or centre falls back to left.
int FlagsOf(int alignment) {
    const int h = alignment == AlignRight ? Qt::AlignRight : alignment == AlignCentre ? Qt::AlignHCenter : Qt::AlignLeft;
    return h | Qt::AlignVCenter;
}

}  // namespace

std::vector<PrintedPage> LayOutGridPages(DataGrid& grid, const QString& title, const QString& subtitle,
                                         QPagedPaintDevice& device) {
    // At 600 dpi this is 600 / 1440 = 0.4167, so the left margin of 300 twips becomes 125 units.
    const double unit = device.logicalDpiX() / 1440.0;  // device units per twip
    // The whole sheet, not just its printable part; this matches the full-page mode set in
    // PrintGrid, where the origin is the corner of the paper.
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const QRectF body(MarginLeft * unit, MarginTop * unit, paper.width() - (MarginLeft + MarginRight) * unit,
                      paper.height() - (MarginTop + MarginBottom) * unit);

    QFont cellFont = grid.font();
    QFont headingFont = cellFont;
    headingFont.setBold(true);
    QFont titleFont = cellFont;
    titleFont.setBold(true);
    titleFont.setPointSizeF(cellFont.pointSizeF() + 2);
    QFont footerFont = cellFont;
    footerFont.setBold(false);
    footerFont.setPointSizeF(7);
    // Measured against the device: screen metrics would give heights and elisions that don't fit
    // the printer's resolution.
    const QFontMetricsF cellMetrics(cellFont, &device), footerMetrics(footerFont, &device);
    const double rowHeight = cellMetrics.height() * 1.3;
    // Room for the three footer lines: subtitle, print date and page number.
    const double footerHeight = footerMetrics.height() * 3;

    std::vector<Column> columns;
    double total = 0;
    for (int c = grid.headingColCount(); c < grid.columnCount(); ++c) {
        const GridColumn& col = grid.columnAt(c);
        if (col.hidden || grid.isColumnHidden(c)) continue;
        // No column takes more than the page, so a very wide one cannot squeeze the others away.
        const double width = std::min(std::max(grid.columnWidth(c) * TwipsPerPixel, TwipsPerPixel) * unit, body.width());
        columns.push_back({c, width, col.alignment});
        total += width;
    }
    // Shrinks all columns by one factor: widths 900 and 600 on a body of 1000 become 600 and 400.
    // Narrower tables are not stretched.
    if (total > body.width())
        for (Column& c : columns) c.width *= body.width() / total;

    const double tableTop = body.top() + TitleHeight * unit + TitleGap * unit;
    const double tableBottom = body.bottom() - footerHeight;
    const double padding = 60 * unit;

    std::vector<PrintedPage> pages;
    double y = 0;
    // Starts a page with title and headings and moves `y` to the first row below them, so the row
    // loop can go on without knowing that the page changed.
    auto newPage = [&] {
        PrintedPage page;
        page.texts.push_back({QRectF(body.left(), body.top(), body.width(), TitleHeight * unit), title, titleFont,
                              TitleColour, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap});
        double x = body.left();
        for (const Column& c : columns) {
            page.texts.push_back({QRectF(x + padding, tableTop, c.width - 2 * padding, rowHeight),
                                  grid.columnAt(c.position).caption, headingFont, Qt::black, FlagsOf(c.alignment)});
            x += c.width;
        }
        // Here `x` is the right edge of the last column, so the rule is as wide as the table, not
        // the page.
        page.lines.emplace_back(body.left(), tableTop + rowHeight, x, tableTop + rowHeight);
        pages.push_back(std::move(page));
        y = tableTop + rowHeight;
    };
    // Made before any row is seen: a grid without rows still prints its title and headings, and
    // pages.back() below has a page to refer to.
    newPage();
    for (int r = 0; r < grid.displayRowCount(); ++r) {
        if (grid.isRowHidden(r)) continue;
        // A row is not split: if it doesn't fit whole above the footer, it moves to the next page.
        if (y + rowHeight > tableBottom) newPage();
        double x = body.left();
        for (const Column& c : columns) {
            const QString text = cellMetrics.elidedText(grid.cellText(r, c.position), Qt::ElideRight, c.width - 2 * padding);
            pages.back().texts.push_back(
                {QRectF(x + padding, y, c.width - 2 * padding, rowHeight), text, cellFont, Qt::black, FlagsOf(c.alignment)});
            x += c.width;
        }
        y += rowHeight;
    }

    const QString printed = QStringLiteral("Data stampa: ") + Now().toString(QStringLiteral("dd/MM/yy hh:mm"));
    const int count = int(pages.size());
    // Footers come last because "Pag. 1 di 3" needs the total, known only once all rows are
    // placed.
    for (int i = 0; i < count; ++i) {
        const QString footer = subtitle + QLatin1Char('\n') + printed + QLatin1Char('\n') +
                               QStringLiteral("Pag. %1 di %2").arg(i + 1).arg(count);
        pages[size_t(i)].texts.push_back({QRectF(body.left(), body.bottom() - footerHeight, body.width(), footerHeight),
                                          footer, footerFont, Qt::black, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap});
    }
    return pages;
}

void PaintPages(const std::vector<PrintedPage>& pages, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) throw PrinterError(ErrPrinter, QStringLiteral("Impossibile avviare la stampa."));
    for (size_t i = 0; i < pages.size(); ++i) {
        // Beginning the painter already opens the first page, so a new one is asked for only
        // between pages; otherwise a blank sheet would come first.
        if (i > 0) device.newPage();
        for (const PrintedText& t : pages[i].texts) {
            painter.setFont(t.font);
            painter.setPen(t.colour);
            painter.drawText(t.rect, t.flags, t.text);
        }
        // The pen still has the colour of the last text drawn.
        painter.setPen(Qt::black);
        for (const QLineF& line : pages[i].lines) painter.drawLine(line);
    }
    painter.end();
}

bool PrintGrid(DataGrid& grid, const QString& title, const QString& subtitle, bool preview,
               const QString& printerDeviceName) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    // Left by success or by any answer of the error reporter other than retry.
    for (;;) {
        try {
            QPrinter printer(QPrinter::HighResolution);
            printer.setFullPage(true);
            if (!printerDeviceName.isEmpty()) printer.setPrinterName(printerDeviceName);
            if (preview) {
                QPrintPreviewDialog dialog(&printer, grid.window());
                // The dialog may ask for painting several times, for instance after a change of
                // paper, and each time the layout follows the target's current page. Exceptions
                // stop inside the handler because they must not pass through Qt's signal delivery.
                QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
                    try {
                        PaintPages(LayOutGridPages(grid, title, subtitle, *target), *target);
                    } catch (const std::exception&) {
                        // The preview shows what could be drawn.
                    }
                });
                // The hourglass is lifted while the user works in the preview, then set again so
                // that the restore at the end of the function has its counterpart.
                QApplication::restoreOverrideCursor();
                RunModal(dialog);
                QApplication::setOverrideCursor(Qt::WaitCursor);
            } else {
                if (!printer.isValid())
                    throw PrinterError(ErrPrinter, QStringLiteral("Stampante non disponibile: ") + printer.printerName());
                PaintPages(LayOutGridPages(grid, title, subtitle, printer), printer);
            }
            done = true;
            break;
        } catch (const std::exception& e) {
            if (MngError(e, QStringLiteral("Stampa griglia")) != ErrAnswerRetry) break;
        }
    }
    QApplication::restoreOverrideCursor();
    return done;
}

}  // namespace velmarp
