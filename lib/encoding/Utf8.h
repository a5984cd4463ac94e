#pragma once
// UTF-8 as byte strings (one character per byte, see Windows1252.h): the form
// in which the electronic-invoice XML is written byte for byte.

#include <QString>

namespace velmarp {

// The UTF-8 bytes of the text as a byte string; empty text for empty text.
QString StringToUtf8(const QString& text);

// The text that a byte string of UTF-8 bytes encodes; a malformed sequence
// becomes the replacement character U+FFFD.
QString Utf8ToString(const QString& byteString);

}  // namespace velmarp
