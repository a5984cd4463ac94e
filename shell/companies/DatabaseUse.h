#pragma once
// Whether some session holds a database open: a database file shows it by its
// write-ahead log beside it, a server database by its sessions.

#include "db/ConnectionSettings.h"

namespace velmarp {

bool DatabaseInUse(const db::ConnectionSettings& settings);

}  // namespace velmarp
