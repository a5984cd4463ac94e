/*
 * Prepares text for an XML element: typographic characters are replaced first, then the result is
 * searched for a character the charset cannot hold, which DescribeChar words for the message.
 */
#include "LatinText.h"

namespace velmarp {

QString ReplaceTypographic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x20AC: out += QLatin1String("eu"); break;
        case 0x0060:
        case 0x2018:
        case 0x2019: out += QLatin1Char('\''); break;
        case 0x201C:
        case 0x201D: out += QLatin1Char('"'); break;
        case 0x2013:
        case 0x2014: out += QLatin1Char('-'); break;
        default: out += c;
        }
    }
    return out;
}

std::optional<char32_t> FirstCharOutside(const QString& text, Charset charset) {
    const char32_t last = charset == Charset::BasicLatin ? 0x7F : 0xFF;
    // Going by code points keeps a surrogate pair together, so a character above U+FFFF is
    // returned whole.
    for (const char32_t c : text.toUcs4()) {
        const bool xmlControl = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
        if (xmlControl || c > last) return c;
    }
    return std::nullopt;
}

QString DescribeChar(char32_t c) {
    // A control character is left out of the guillemets: 0x01 gives "«» (U+0001)".
    const QString shown = c < 0x20 ? QString() : QString::fromUcs4(&c, 1);
    const QString code = QString::number(uint(c), 16).rightJustified(4, QLatin1Char('0')).toUpper();
    return QStringLiteral("«%1» (U+%2)").arg(shown, code);
}

}  // namespace velmarp
