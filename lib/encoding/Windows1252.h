#pragma once
// Bytes carried inside text. Where the system moves bytes through ordinary
// text (Base64, UTF-8 byte strings, downloads, text files), each character
// stands for one byte through the Western ANSI code page, Windows-1252.
// Qt has no codec for it, and Latin-1 differs from it between 0x80 and 0x9F
// (the euro sign, typographic quotes and dashes live there).

#include <QByteArray>
#include <QString>

namespace velmarp {

// One character per byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// number, so every byte string comes back unchanged through EncodeAnsi.
QString DecodeAnsi(const QByteArray& bytes);

// One byte per character; a character the code page cannot write becomes "?".
QByteArray EncodeAnsi(const QString& text);

// Whether every character of the text has a byte in the code page.
bool IsAnsiText(const QString& text);

}  // namespace velmarp
