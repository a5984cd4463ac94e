#pragma once
// Copying and moving a file as the desktop's file operations do, without
// asking anything.

#include <QString>

namespace velmarp {

// Copies (with `move`, moves) one file. The destination is a file name or an
// existing folder (the file keeps its name there); missing folders are
// created. An existing destination is replaced in one step when `overwrite`
// is true; otherwise the copy takes the first free name of "<name> - Copia.<ext>",
// "<name> - Copia (2).<ext>", ... The copy keeps the source's permissions.
// Answers 0 on success, else the file error number (53 no such source,
// 75 cannot write, 76 cannot create the folder, 57 read or write failed).
int ShellCopyFiles(const QString& source, const QString& destination, bool overwrite, bool move);

}  // namespace velmarp
