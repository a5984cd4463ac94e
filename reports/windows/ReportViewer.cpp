/*
 * Draws one page of a report at a time on a scrollable viewport, sizing the page from its points,
 * the screen's resolution and the zoom. setReport, showPage and setZoom change the shared state
 * page_ and zoom_, then ask for a repaint, and paintEvent draws from that state. Keys and the
 * wheel end in the same methods, so limits and signals are handled in one place.
 */
#include "windows/ReportViewer.h"

#include <QKeyEvent>
#include <algorithm>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "output/PageRenderer.h"

namespace velmarp::reports {
namespace {

constexpr int kMarginPx = 12;   // grey space around the page
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
constexpr double kLinePt = 14;  // a line of a report's text, in points

}  // namespace

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

// A null report or one without pages gives page 0, which paintEvent takes as nothing to draw.
// pageChanged is emitted even if the number stays the same, because the count may differ.
void ReportViewer::setReport(std::shared_ptr<const DrawnReport> report) {
    report_ = std::move(report);
    page_ = pageCount() > 0 ? 1 : 0;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(page_, pageCount());
}

int ReportViewer::pageCount() const { return report_ ? int(report_->pages.size()) : 0; }

void ReportViewer::showPage(int page) {
    const int count = pageCount();
    if (count == 0) return;
    page = std::clamp(page, 1, count);
    // Asking for page 0 from page 1 is clamped back to 1 and ends here, without a signal. The
    // scroll ranges need no update on a move, since all pages share the report's pageSizePt.
    if (page == page_) return;
    page_ = page;
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(page_, count);
}

void ReportViewer::setZoom(double zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The test comes after the clamp, so zooming on at a limit does nothing.
    if (qFuzzyCompare(zoom, zoom_)) return;
    zoom_ = zoom;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged(zoom_);
}

void ReportViewer::zoomToWidth() {
    if (!report_) return;
    // A point is 1/72 inch: a page 600 points wide at 96 dpi takes 800 pixels at zoom 1, so a
    // viewport of 824 pixels less two margins of 12 gives zoom 1.
    const double widthAtOne = report_->pageSizePt.width() * logicalDpiX() / 72.0;
    if (widthAtOne > 0) setZoom((viewport()->width() - 2 * kMarginPx) / widthAtOne);
}

QSizeF ReportViewer::pageSizePx() const {
    if (!report_) return {};
    const double k = zoom_ * logicalDpiX() / 72.0;
    return report_->pageSizePt * k;
}

void ReportViewer::updateScrollBars() {
    const QSizeF page = pageSizePx();
    const int w = int(page.width()) + 2 * kMarginPx, h = int(page.height()) + 2 * kMarginPx;
    // A page that fits gets the range 0..0, so no scroll offset is left over.
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    // A notch of the wheel and an arrow key move by lines of the page as it is drawn.
    const int line = std::max(1, int(kLinePt * zoom_ * logicalDpiY() / 72.0));
    horizontalScrollBar()->setSingleStep(line);
    verticalScrollBar()->setSingleStep(line);
}

void ReportViewer::paintEvent(QPaintEvent*) {
    if (!report_ || page_ < 1) return;
    QPainter painter(viewport());
    const QSizeF size = pageSizePx();
    // A page narrower than the view is centred.
    const double left = size.width() + 2 * kMarginPx < viewport()->width()
                            ? (viewport()->width() - size.width()) / 2
                            : kMarginPx - horizontalScrollBar()->value();
    const double top = kMarginPx - verticalScrollBar()->value();
    painter.fillRect(QRectF(QPointF(left, top), size), Qt::white);
    painter.translate(left, top);
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // page_ counts from 1, the vector from 0. The scale is pixels per point, 2.0 for zoom 1.5 at
    // 96 dpi, and must match pageSizePx or the drawing would not fit the white sheet.
    RenderPage(painter, report_->pages[size_t(page_ - 1)], zoom_ * logicalDpiX() / 72.0);
}

void ReportViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport's size; the zoom stays as it was.
    updateScrollBars();
}

void ReportViewer::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown: nextPage(); break;
    case Qt::Key_PageUp: previousPage(); break;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) firstPage(); else QAbstractScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) lastPage(); else QAbstractScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_Plus: setZoom(zoom_ * 1.25); break;
    case Qt::Key_Minus: setZoom(zoom_ / 1.25); break;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void ReportViewer::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(event->angleDelta().y() > 0 ? zoom_ * 1.25 : zoom_ / 1.25);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

}  // namespace velmarp::reports
