#pragma once
// Outcomes of the e-invoice writers: the result codes they return and the
// errors they raise while building or writing a file.

#include "core/AppError.h"

namespace velmarp {

// The file was written.
inline constexpr int FtelWritten = 0;
// Nothing was written; any message was already shown.
inline constexpr int FtelNotWritten = -9;

// A file or folder that cannot be created, written or read.
inline constexpr long ErrFileAccess = 75;
// A file of that name is already there (and was kept).
inline constexpr long ErrFileAlreadyExists = 58;
// A folder of the path does not exist.
inline constexpr long ErrFolderNotFound = 76;

// The data sets hold something the official schema or the exchange system
// would refuse: the file is not written and the message says what to fix.
class FatturaRefused : public AppError {
public:
    explicit FatturaRefused(const QString& message) : AppError(FtelNotWritten, message) {}
};

}  // namespace velmarp
