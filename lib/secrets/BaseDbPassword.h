#pragma once
// The base-database password: an installation setting in the user's secret
// store ("VELMARP/BaseDbPassword"), read by the program and the updater.

#include <QString>

namespace velmarp {

// Empty when none is set.
QString BaseDbPasswordSetting();
// The location the held password was stored for, whose server and TLS
// settings it may go to (HeldPasswordServes); `current`, the base database's
// location now, when the store does not say (a password stored by an earlier
// version), and from then on when `current` is a server location: it is kept
// in the store as the password's location.
QString BaseDbPasswordLocation(const QString& current);
// Replaces the held password, the one of `location` (the base database's
// location from now on); false when it could not be stored.
bool SaveBaseDbPassword(const QString& password, const QString& location);

}  // namespace velmarp
