/*
 * Replays the items of one drawn page through a painter, scaling positions, sizes and line widths
 * from points to device pixels by the factor k. Items are drawn in list order, so a later one
 * covers an earlier one.
 */
#include "output/PageRenderer.h"

#include <QHash>
#include <QPaintDevice>

#include "engine/TextMeasure.h"

namespace velmarp::reports {

void RenderPage(QPainter& painter, const DrawnPage& page, double k) {
    // On a 96 dpi device with k = 2, fontScale is 1.5: a 10 pt font is set to 15 pt, which the
    // device draws 20 pixels high, the same as 10 points times k.
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    // A font given in points is drawn by the device at its own resolution;
    // scale it so that it matches the page's scale (zoomed previews included).
    const double fontScale = k * 72.0 / deviceDpi;
    auto toDevice = [k](const QRectF& r) {
        return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k);
    };
    // Fonts are kept for this page only, keyed by the scaled size and the style, so items that
    // share a font build it once.
    QHash<QString, QFont> fonts;
    for (const auto& it : page.items) {
        switch (it.kind) {
        case DrawKind::Text: {
            if (it.text.isEmpty()) break;
            FontSpec spec = it.font;
            spec.sizePt *= fontScale;
            const QString key = spec.family + QString::number(spec.sizePt) + QLatin1Char(spec.bold ? 'b' : '-') +
                                QLatin1Char(spec.italic ? 'i' : '-') + QLatin1Char(spec.underline ? 'u' : '-');
            auto f = fonts.find(key);
            if (f == fonts.end()) f = fonts.insert(key, MakeFont(spec));
            painter.setFont(f.value());
            painter.setPen(it.color);
            int flags = int(it.align);
            flags |= it.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
            painter.drawText(toDevice(it.rect), flags, it.text);
            break;
        }
        case DrawKind::Line:
            // At least one pixel wide, so that a thin line stays visible at a small scale: 0.25 pt
            // at k = 2 would be half a pixel.
            painter.setPen(QPen(it.color, std::max(it.lineWidth * k, 1.0)));
            painter.drawLine(QPointF(it.rect.left() * k, it.rect.top() * k),
                             QPointF(it.rect.right() * k, it.rect.bottom() * k));
            break;
        case DrawKind::Box:
            painter.setPen(it.lineWidth > 0 ? QPen(it.color, std::max(it.lineWidth * k, 1.0)) : QPen(Qt::NoPen));
            painter.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(toDevice(it.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case DrawKind::Image:
            if (it.image && !it.image->isNull()) painter.drawImage(toDevice(it.rect), *it.image);
            break;
        }
    }
}

}  // namespace velmarp::reports
