/*
 * Encodes through Qt but decodes by hand, so that malformed input gives an empty result. The text
 * versions wrap the byte versions with EncodeAnsi and DecodeAnsi.
 */
#include "encoding/Base64.h"

#include <array>

#include "encoding/Windows1252.h"

namespace velmarp {
namespace {

constexpr int kNotInAlphabet = -1;

// Value of each character of the alphabet; kNotInAlphabet for the others.
int AlphabetValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') return u - 'A';
    if (u >= 'a' && u <= 'z') return u - 'a' + 26;
    if (u >= '0' && u <= '9') return u - '0' + 52;
    if (u == '+') return 62;
    if (u == '/') return 63;
    return kNotInAlphabet;
}

// Keeps "=" wherever it stands, so misplaced padding still reaches the decoder and is refused
// there.
QString KeepAlphabetAndPadding(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (AlphabetValue(c) != kNotInAlphabet || c == u'=') kept.append(c);
    return kept;
}

}  // namespace

QString Base64EncodeBytes(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

QString Base64Encode(const QString& text) { return Base64EncodeBytes(EncodeAnsi(text)); }

QByteArray Base64DecodeBytes(const QString& text, bool clean) {
    const QString source = clean ? KeepAlphabetAndPadding(text.trimmed()) : text.trimmed();
    // Integer division drops an incomplete tail: 10 characters make 2 groups and the last 2 are
    // ignored.
    const qsizetype groups = source.size() / 4;
    QByteArray out;
    out.reserve(groups * 3);
    int padding = 0;
    for (qsizetype g = 0; g < groups; ++g) {
        const bool last = g == groups - 1;
        std::array<int, 4> v{};
        for (int i = 0; i < 4; ++i) {
            const QChar c = source[g * 4 + i];
            v[i] = AlphabetValue(c);
            if (v[i] != kNotInAlphabet) {
                if (padding > 0) return {};  // data after padding
                continue;
            }
            // Only the last group may end in "=" or "==".
            if (!last || c != u'=' || i < 2) return {};
            // Padding counts as zero bits here; the bytes it produces are removed after the loop.
            v[i] = 0;
            ++padding;
        }
        // Four 6-bit values make three bytes. "TWE=" gives 19, 22, 4 and 0, so 0x4D6100; with one
        // padding character the last byte is chopped and "Ma" remains.
        const quint32 bits = quint32(v[0]) << 18 | quint32(v[1]) << 12 | quint32(v[2]) << 6 | quint32(v[3]);
        out.append(char(bits >> 16));
        out.append(char((bits >> 8) & 0xFF));
        out.append(char(bits & 0xFF));
    }
    out.chop(padding);
    return out;
}

QString Base64Decode(const QString& text, bool clean) { return DecodeAnsi(Base64DecodeBytes(text, clean)); }

}  // namespace velmarp
