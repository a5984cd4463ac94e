/*
 * Tells network folders from local ones by the file-system type number that statfs reports.
 */
#include "db/NetworkFileSystem.h"

#include <sys/vfs.h>

namespace velmarp::db {

bool IsNetworkFileSystemType(long fsType) {
    // The mask keeps the low 32 bits, so 0xFF534D42 matches even when a signed f_type was
    // sign-extended.
    switch (static_cast<unsigned long>(fsType) & 0xFFFFFFFFUL) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x564CUL:      // NCP
        return true;
    default:
        return false;
    }
}

bool IsOnNetworkFileSystem(const QString& folder) {
    struct statfs info {};
    if (statfs(folder.toLocal8Bit().constData(), &info) != 0) return false;
    return IsNetworkFileSystemType(static_cast<long>(info.f_type));
}

}  // namespace velmarp::db
