#pragma once
// Opening documents with the desktop's programs and running programs.
// Programs are started with an argument list, never through a shell, so no
// character of an argument is ever interpreted.

#include <QString>
#include <QStringList>

namespace velmarp {

// Results of ShellOpen, after the shell's convention: greater than 32 is success.
inline constexpr int ShellOpenDone = 33;
inline constexpr int ShellOpenFileNotFound = 2;
inline constexpr int ShellOpenNoAssociation = 31;
inline constexpr int ShellOpenRefused = 5;

// Why a file must not be handed to the desktop: opening a program (a file
// that may be executed, a launcher ".desktop" file, a script) runs it. Empty
// for anything else; the text names the path.
QString ShellOpenRefusal(const QString& path);

// Opens a file or folder with the desktop's program for its type, or an
// http, https or mailto address with the desktop's browser or mail program.
// A file ShellOpenRefusal names is not opened (ShellOpenRefused).
int ShellOpen(const QString& pathOrAddress);

// Results of ShellAndWait.
inline constexpr int ShellWaitEnded = 0;
inline constexpr int ShellWaitTimedOut = 258;
inline constexpr int ShellWaitFailed = -1;
// A program that cannot start answers this base plus the error number
// (53 not found, 70 not executable).
inline constexpr int ShellStartErrorBase = -2147221504;

// Starts the program with its arguments and waits up to `timeoutSeconds`
// (-1: no limit) for it to end: ShellWaitEnded, or ShellWaitTimedOut with the
// program left running, or ShellWaitFailed. `program` is a path or a name
// looked up in PATH. The wait blocks the interface, as a wait for a started
// program always did; keep time-outs short.
int ShellAndWait(const QString& program, const QStringList& arguments, int timeoutSeconds);

}  // namespace velmarp
