/*
 * Paints the widget's whole area with a two-colour vertical gradient, repainting when the colours
 * are changed.
 */
#include "dialogs/GradientBand.h"

#include <QLinearGradient>
#include <QPainter>

namespace velmarp {

GradientBand::GradientBand(QWidget* parent, QColor top, QColor bottom)
    : QWidget(parent), top_(top), bottom_(bottom) {}

void GradientBand::setColors(QColor top, QColor bottom) {
    top_ = top;
    bottom_ = bottom;
    update();
}

void GradientBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Built at each paint from the present height, so the bottom colour still falls on the lower
    // edge after a resize.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, top_);
    gradient.setColorAt(1, bottom_);
    painter.fillRect(rect(), gradient);
}

}  // namespace velmarp
