#include "text/TextFormat.h"

#include <vector>

namespace velmarp {

QString FormatText(const QString& text, const FormatSection& section) {
    bool upper = false, lower = false, leftToRight = false;
    std::vector<QChar> placeholders;
    for (const FormatChar& f : section) {
        if (f.isSymbol('>')) upper = true;
        else if (f.isSymbol('<')) lower = true;
        else if (f.isSymbol('!')) leftToRight = true;
        else if (f.isSymbol('@') || f.isSymbol('&')) placeholders.push_back(f.ch);
    }
    const QString value = upper ? text.toUpper() : lower ? text.toLower() : text;

    // What each placeholder shows. Right to left the placeholders take the
    // last characters and the leftmost one also takes any left over; with
    // "!" they fill left to right and the rightmost takes what is left.
    const qsizetype count = qsizetype(placeholders.size());
    std::vector<QString> shown(placeholders.size());
    const qsizetype spare = value.size() - count;  // characters beyond the placeholders
    for (qsizetype k = 0; k < count; ++k) {
        // The character for placeholder k, when there is one.
        const qsizetype at = leftToRight ? k : k + spare;
        if (at >= 0 && at < value.size()) shown[size_t(k)] = value[at];
        else if (placeholders[size_t(k)] == QLatin1Char('@')) shown[size_t(k)] = QStringLiteral(" ");
    }
    if (spare > 0 && count > 0) {
        if (leftToRight) shown.back() += value.mid(count);
        else shown.front().prepend(value.left(spare));
    }

    QString out;
    size_t next = 0;
    for (const FormatChar& f : section) {
        if (f.literal || !(f.isSymbol('>') || f.isSymbol('<') || f.isSymbol('!') ||
                           f.isSymbol('@') || f.isSymbol('&')))
            out += f.ch;
        else if (f.isSymbol('@') || f.isSymbol('&'))
            out += shown[next++];
    }
    if (count == 0) out += value;
    return out;
}

}  // namespace velmarp
