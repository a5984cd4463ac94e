#pragma once
// Shows the pages of a drawn report one at a time, drawing a page only when
// it is viewed, with zoom and page moves. The preview window holds one; a
// caller may show one of its own (cReport::ImpostaViewer).

#include <QAbstractScrollArea>
#include <memory>

#include "engine/DrawnReport.h"

namespace velmarp::reports {

class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);

    // Views a report from its first page.
    void setReport(std::shared_ptr<const DrawnReport> report);
    const std::shared_ptr<const DrawnReport>& report() const { return report_; }

    int pageCount() const;
    int currentPage() const { return page_; }   // 1-based; 0 without pages
    void showPage(int page);                    // kept within 1..pageCount
    void firstPage() { showPage(1); }
    void previousPage() { showPage(page_ - 1); }
    void nextPage() { showPage(page_ + 1); }
    void lastPage() { showPage(pageCount()); }

    double zoom() const { return zoom_; }       // 1 = the page at 100%
    void setZoom(double zoom);                  // kept within 0.1..8
    void zoomToWidth();                         // the page as wide as the view

signals:
    void pageChanged(int page, int count);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSizeF pageSizePx() const;
    void updateScrollBars();

    std::shared_ptr<const DrawnReport> report_;
    int page_ = 0;
    double zoom_ = 1.0;
};

}  // namespace velmarp::reports
