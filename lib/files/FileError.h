#pragma once
// Failures of the file layer, carrying the system's error numbers for files
// and paths so that the error reporter shows the right message.

#include "core/AppError.h"

namespace velmarp {

inline constexpr long ErrBadFileName = 52;
inline constexpr long ErrFileNotFound = 53;
inline constexpr long ErrDeviceIo = 57;
inline constexpr long ErrPermissionDenied = 70;
inline constexpr long ErrPathFileAccess = 75;
inline constexpr long ErrPathNotFound = 76;

class FileError : public AppError {
public:
    // The description is the Italian message of the number followed by the path.
    FileError(long number, const QString& path);
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The Italian message of a file error number ("Impossibile trovare il file").
QString FileErrorMessage(long number);

}  // namespace velmarp
