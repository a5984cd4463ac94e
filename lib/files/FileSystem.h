#pragma once
// Tests and listings of the file system, and creating folder trees.

#include <QString>
#include <QStringList>

namespace velmarp {

// True when a folder of that name exists (a plain file of the name is not a
// folder); false for the empty text. Never throws.
bool FolderExists(const QString& path);

// True when a file or folder of that name exists. A path the file system
// cannot hold (an embedded NUL) throws FileError 52.
bool PathExists(const QString& path);

// True when the path is a file that can be opened for reading. Never throws.
bool FileExists(const QString& path);

// Names (without folder) of the files matching a pattern of a folder and
// wildcards ("/data/reports/*.rpt"; "*.*" matches every name, dotted or not),
// hidden files included, folders excluded; matching ignores letter case.
// Sorted by name without regard to case (ties by exact comparison).
// No match, or a missing folder, gives an empty list.
QStringList ListFiles(const QString& pattern);

// Creates every missing folder of the path; an empty path does nothing.
// A folder that cannot be created throws FileError 75.
void MakePath(const QString& path);

// The path of the file in `folder` whose name equals `name` without regard to
// case (an exact match wins); empty when there is none. For files the system
// looks up by name: reports, layouts, the INI.
QString FindFileCaseInsensitive(const QString& folder, const QString& name);

// Renames `from` over `to` in one step: whoever opens `to` finds either the
// old file or the new one, never a gap; a process that has the old file
// open keeps it. Both must be on one file system. False when it failed
// (`from` is then left where it was).
bool ReplaceFileAtomically(const QString& from, const QString& to);

// The temporary folder, ending in "/".
QString GetTempDir();

}  // namespace velmarp
