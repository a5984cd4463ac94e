#pragma once
// The one output of the layout: the items drawn on each page, in points
// (1/72 inch) from the page's top-left corner. The printer, the PDF file and
// the preview replay it; tests read it.

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <memory>
#include <vector>

#include "engine/ReportTemplate.h"

namespace velmarp::reports {

enum class DrawKind { Text, Line, Box, Image };

struct DrawItem {
    DrawKind kind = DrawKind::Text;
    QRectF rect;            // a line runs from rect.topLeft() to rect.bottomRight()
    QString text;           // lines separated by "\n" when the item wraps
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    double lineWidth = 0;
    QColor color = Qt::black;
    QColor fill;            // invalid: none
    std::shared_ptr<const QImage> image;   // Image: shared by every copy
};

struct DrawnPage {
    std::vector<DrawItem> items;
};

struct DrawnReport {
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF pageSizePt;      // as laid out, orientation applied
    std::vector<DrawnPage> pages;

    // Every text on a page, in drawing order, for searching.
    QStringList texts(int page) const;
};

}  // namespace velmarp::reports
