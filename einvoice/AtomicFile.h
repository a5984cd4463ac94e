#pragma once
// Writes a whole file so that it either appears complete or not at all: the
// bytes go to a temporary file beside it, which then replaces the target.

#include <QByteArray>
#include <QString>

namespace velmarp {

// Throws AppError (ErrFolderNotFound when the folder is missing, else
// ErrFileAccess) when the file cannot be written; the target is then untouched.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace velmarp
