#pragma once
// The system's error numbers that the error reporter recognises. The data,
// file, printer and mail layers map their own failures onto these numbers
// when they throw an AppError, so that MngError shows the right box.
// The reporter also knows 3047 and 3296, two engine errors it passes over in
// silence with the answer "go on": they have no constant here because no
// failure of ours may be mapped onto them (a failed write would be lost).

namespace velmarp {

inline constexpr long ErrOutOfMemory = 7;
inline constexpr long ErrPrinter = 482;
// The archive's file or folder does not exist or cannot be reached.
inline constexpr long ErrPathNotValid = 3024;
inline constexpr long ErrPathNotFound = 3044;
// A table or query the archive lacks (an archive older than the program).
inline constexpr long ErrTableMissing = 3078;
// A table locked by another workstation or program.
inline constexpr long ErrLocked1 = 3261;
inline constexpr long ErrLocked2 = 3262;
// A column the archive lacks.
inline constexpr long ErrColumnMissing = 3265;
// The archive is opened exclusively by someone else.
inline constexpr long ErrExclusive = 3356;
// Mail: the user cancelled the message; an attachment file is missing.
inline constexpr long ErrMailCancelled = 32001;
inline constexpr long ErrMailAttachmentMissing = 32011;

}  // namespace velmarp
