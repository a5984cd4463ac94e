#pragma once
// Writes a whole file so that it either appears complete or not at all: the
// bytes go to a temporary file beside it, which is then renamed over the
// target (an atomic replacement on the same file system). A program error
// or a full disk never leaves half a file under the target's name, and the
// data are on disk before the name appears, so neither does a crash.

#include <QByteArray>
#include <QString>

namespace velmarp {

enum class ExistingTarget { Replace, Keep };

// Throws AppError (ErrFolderNotFound when the folder is missing, else
// ErrFileAccess) when the file cannot be written; the target is then untouched.
// With ExistingTarget::Keep a file already there under the target's name is
// never replaced, not even one another process creates meanwhile: the write
// then throws ErrFileAlreadyExists and leaves that file as it is. On a file
// system without hard links (exFAT, FAT, some network mounts) such a file is
// created exclusively under its name and written there; a failed write
// removes it.
void WriteFileAtomically(const QString& path, const QByteArray& bytes,
                         ExistingTarget existing = ExistingTarget::Replace);

// The step that gives a kept file its name (::link); tests put another in its
// place to play a file system without hard links. Null restores ::link;
// returns the one replaced.
using HardLink = int (*)(const char* existing, const char* newName);
HardLink SetHardLink(HardLink link);

}  // namespace velmarp
