#pragma once
// Text widths and line heights in points for the print fonts, measured the
// same way on every machine: unhinted metrics of the fixed fonts at a high
// resolution, independent of the screen.

#include <QFont>
#include <QHash>
#include <QStringList>
#include <memory>

#include "engine/ReportTemplate.h"

class QFontMetricsF;

namespace velmarp::reports {

// The Qt font for a print font at a given resolution (dots per inch).
QFont MakeFont(const FontSpec& spec);

class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    double width(const FontSpec& font, const QString& text);
    double lineHeight(const FontSpec& font);
    // The text broken into lines no wider than `width` (at spaces where
    // possible; "\n" always breaks).
    QStringList wrap(const FontSpec& font, const QString& text, double width);
    // The longest start of the text that fits in `width`.
    QString cut(const FontSpec& font, const QString& text, double width);

private:
    struct Entry;
    Entry& metrics(const FontSpec& font);
    QHash<QString, std::shared_ptr<Entry>> cache_;
};

}  // namespace velmarp::reports
