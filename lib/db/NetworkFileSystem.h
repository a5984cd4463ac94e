#pragma once
// Whether a folder lies on a network file system, where SQLite's shared-memory
// WAL index cannot be trusted between machines.

#include <QString>

namespace velmarp::db {

// NFS, SMB, CIFS/SMB2 and NCP file-system magic numbers (statfs f_type).
bool IsNetworkFileSystemType(long fsType);
bool IsOnNetworkFileSystem(const QString& folder);

}  // namespace velmarp::db
