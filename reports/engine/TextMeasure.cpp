#include "engine/TextMeasure.h"

#include <QFontMetricsF>
#include <QImage>
#include <array>

namespace velmarp::reports {
namespace {

// Metrics are taken at 720 dots per inch: ten dots to the point.
constexpr int kMeasureDpi = 720;
constexpr double kDotsPerPoint = kMeasureDpi / 72.0;

const QImage& measureDevice() {
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(int(kMeasureDpi / 0.0254 + 0.5));
        img.setDotsPerMeterY(int(kMeasureDpi / 0.0254 + 0.5));
        return img;
    }();
    return device;
}

QString fontKey(const FontSpec& f) {
    return f.family + QLatin1Char('|') + QString::number(f.sizePt) + QLatin1Char('|') +
           QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-') + QLatin1Char(f.underline ? 'u' : '-');
}

}  // namespace

QFont MakeFont(const FontSpec& spec) {
    QFont f(spec.family);
    f.setPointSizeF(spec.sizePt);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

struct TextMeasure::Entry {
    explicit Entry(const FontSpec& spec)
        : metrics(MakeFont(spec), &measureDevice()), maxWidth(metrics.maxWidth() / kDotsPerPoint) {
        advances.fill(-1);
    }
    QFontMetricsF metrics;
    double maxWidth;  // widest character, points
    // Advances of the Latin characters, points (-1: not measured yet). Kerning
    // is off, so a Latin text is as wide as the sum of its characters.
    std::array<double, 0x250> advances;
    double advance(char16_t c) {
        double& a = advances[c];
        if (a < 0) a = metrics.horizontalAdvance(QChar(c)) / kDotsPerPoint;
        return a;
    }
};

TextMeasure::TextMeasure() = default;
TextMeasure::~TextMeasure() = default;

TextMeasure::Entry& TextMeasure::metrics(const FontSpec& font) {
    const QString key = fontKey(font);
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.insert(key, std::make_shared<Entry>(font));
    return *it.value();
}

double TextMeasure::width(const FontSpec& font, const QString& text) {
    Entry& e = metrics(font);
    double w = 0;
    for (const QChar c : text) {
        if (c.unicode() >= e.advances.size()) return e.metrics.horizontalAdvance(text) / kDotsPerPoint;
        w += e.advance(c.unicode());
    }
    return w;
}

double TextMeasure::lineHeight(const FontSpec& font) {
    return metrics(font).metrics.height() / kDotsPerPoint;
}

QString TextMeasure::cut(const FontSpec& font, const QString& text, double w) {
    // Most texts are far narrower than their box: no need to measure them.
    if (text.size() * metrics(font).maxWidth <= w) return text;
    if (width(font, text) <= w) return text;
    int lo = 0, hi = int(text.size());
    while (lo < hi) {  // the longest start that fits
        const int mid = (lo + hi + 1) / 2;
        if (width(font, text.left(mid)) <= w) lo = mid; else hi = mid - 1;
    }
    return text.left(lo);
}

QStringList TextMeasure::wrap(const FontSpec& font, const QString& text, double w) {
    QStringList out;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& paragraph : normalized.split(QLatin1Char('\n'))) {
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (width(font, candidate) <= w || line.isEmpty()) {
                line = candidate;
            } else {
                out << line;
                line = word;
            }
            // A single word wider than the line is cut into pieces that fit.
            while (width(font, line) > w && line.size() > 1) {
                QString head = cut(font, line, w);
                if (head.isEmpty()) head = line.left(1);
                out << head;
                line = line.mid(head.size());
            }
        }
        out << line;
    }
    return out;
}

}  // namespace velmarp::reports
