#pragma once
// File names made from data (a client's name, a document number) made safe
// for the file system.

#include <QString>

namespace velmarp {

// Each of : ? * \ / | > < and the double quote replaced by "_", then cut to
// the first 255 characters. Use it on a piece of a name taken from data
// before joining it into a path.
QString CleanFileName(const QString& text);

// The full name with its file-name part (after the last "/") made valid:
// trailing dots of the name before the extension are dropped, no dot is left
// at the end, and each of / \ : * ? " < > | is replaced by `replacement`.
// The folder part is kept as it is.
QString SafeFileName(const QString& fullName, const QString& replacement);

}  // namespace velmarp
