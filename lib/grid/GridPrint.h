#pragma once
// A list grid printed as a table: the title (blue, bold, centred) on every
// page, the column headings, the rows shown, and a footer with the subtitle,
// "Data stampa: " and "Pag. n di m". Pages are laid out first as lists of
// texts and lines in the device's units, then drawn on a printer, a PDF or
// the preview.

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <vector>

class QPagedPaintDevice;

namespace velmarp {

class DataGrid;

struct PrintedText {
    QRectF rect;
    QString text;
    QFont font;
    QColor colour = Qt::black;
    int flags = 0;  // Qt::AlignmentFlag | Qt::TextFlag
};

struct PrintedPage {
    std::vector<PrintedText> texts;
    std::vector<QLineF> lines;
};

// Lays the visible rows and columns out on the device's pages; column widths
// (each at most the page's) shrink in proportion when together they are wider
// than the page.
std::vector<PrintedPage> LayOutGridPages(DataGrid& grid, const QString& title, const QString& subtitle,
                                         QPagedPaintDevice& device);
void PaintPages(const std::vector<PrintedPage>& pages, QPagedPaintDevice& device);

// Prints the grid on the named printer (the system's default when empty)
// without a printer dialog, or shows it in the preview. Errors go to the
// error reporter ("Stampa griglia"), which may retry; true when printed or previewed.
bool PrintGrid(DataGrid& grid, const QString& title, const QString& subtitle, bool preview,
               const QString& printerDeviceName = {});

}  // namespace velmarp
