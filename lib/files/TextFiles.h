#pragma once
// Whole text files read and lines appended, byte for byte through the ANSI
// code page (see encoding/Windows1252.h), as the system's logs and byte
// strings are written. Errors throw FileError.

#include <QString>

namespace velmarp {

// The whole file as text, one character per byte.
// Throws FileError 53 (no such file), 76 (no such folder), 75 or 70 (cannot open), 57 (read failed).
QString ReadTextFile(const QString& path);

// Appends the text and CR LF, creating the file when missing; answers 0.
// A character the code page cannot write is written as "?".
// Throws FileError 76 (no such folder), 75 or 70 (cannot open), 57 (write failed).
int AppendTextFile(const QString& path, const QString& text);

}  // namespace velmarp
