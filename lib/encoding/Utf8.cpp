/*
 * Passes UTF-8 bytes through text, one character per byte, using DecodeAnsi and EncodeAnsi.
 */
#include "encoding/Utf8.h"

#include "encoding/Windows1252.h"

namespace velmarp {

QString StringToUtf8(const QString& text) { return DecodeAnsi(text.toUtf8()); }

QString Utf8ToString(const QString& byteString) { return QString::fromUtf8(EncodeAnsi(byteString)); }

}  // namespace velmarp
