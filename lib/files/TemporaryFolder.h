#pragma once
// Temporary output (a PDF to mail, a file handed to another program) goes
// into a new folder that only the user running the program may enter, never
// under a fixed name in a shared folder where another user could place a
// file or a link first.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace velmarp {

// A new folder with mode 0700 inside `parent` when that folder can take one,
// else in the system's temporary folder; it goes with everything in it when
// the object is destroyed. Throws FileError when none can be made.
std::unique_ptr<QTemporaryDir> PrivateTemporaryFolder(const QString& parent = QString());

}  // namespace velmarp
