#pragma once
// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) over the bytes of
// text in the ANSI code page (see Windows1252.h), as attachments embedded in
// electronic invoices need it.

#include <QByteArray>
#include <QString>

namespace velmarp {

// Base64 of the text's ANSI bytes; empty text for empty text.
QString Base64Encode(const QString& text);
QString Base64EncodeBytes(const QByteArray& bytes);

// The decoded bytes as a byte string (one character per byte).
// Blanks at both ends are ignored; with `clean`, every character outside the
// alphabet and "=" is dropped first (line breaks of wrapped Base64).
// The text is read four characters at a time and up to three trailing
// characters that do not fill a group are ignored. Text that is too short to
// hold a group, or that holds a character outside the alphabet (only "=" or
// "==" may close the last group), gives an empty result.
QString Base64Decode(const QString& text, bool clean);
QByteArray Base64DecodeBytes(const QString& text, bool clean);

}  // namespace velmarp
