/*
 * Maps bytes to characters and back through one table for 0x80 to 0x9F; elsewhere byte and
 * character have the same number. Encoding searches that table in reverse, so both directions
 * always agree.
 */
#include "encoding/Windows1252.h"

#include <array>
#include <optional>

namespace velmarp {
namespace {

// Characters of the bytes 0x80 to 0x9F; the undefined ones keep their own number.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char16_t CharOfByte(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kHighControlRange[b - 0x80];
    return char16_t(b);
}

std::optional<unsigned char> ByteOfChar(char16_t c) {
    // Characters U+0080 to U+009F are left to the search: U+0081 is in the table and keeps its
    // byte, U+0080 is not and has none.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (size_t i = 0; i < kHighControlRange.size(); ++i)
        if (kHighControlRange[i] == c) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

}  // namespace

QString DecodeAnsi(const QByteArray& bytes) {
    // The buffer starts uninitialized, which is fine because the loop fills each position.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(CharOfByte(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray EncodeAnsi(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(ByteOfChar(text[i].unicode()).value_or('?'));
    return bytes;
}

bool IsAnsiText(const QString& text) {
    for (QChar c : text)
        if (!ByteOfChar(c.unicode())) return false;
    return true;
}

}  // namespace velmarp
