#pragma once
// A title band painted with a vertical colour gradient, top colour to bottom
// colour (the windows use RGB 114,140,165 to RGB 147,173,188).

#include <QColor>
#include <QWidget>

namespace velmarp {

class GradientBand : public QWidget {
public:
    explicit GradientBand(QWidget* parent = nullptr, QColor top = QColor(114, 140, 165),
                          QColor bottom = QColor(147, 173, 188));
    void setColors(QColor top, QColor bottom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor top_;
    QColor bottom_;
};

}  // namespace velmarp
