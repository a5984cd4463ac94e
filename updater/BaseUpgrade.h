#pragma once
// The base database's part of an upgrade run, before any company: its schema
// brought to the catalogue and its menu catalogue to this version's entries,
// in one transaction. A failure leaves it as it was and stops the run.

#include "db/Connection.h"

namespace velmarp::updater {

// The profile that gets full rights on every new command.
inline constexpr const char* AdministratorsProfile = "Administrators";

void UpgradeBaseAndMenus(db::Connection& base);

}  // namespace velmarp::updater
