#pragma once
// The base-database password: an installation setting in the user's secret
// store ("VELMARP/BaseDbPassword"), read by the program and the updater.

#include <QString>

namespace velmarp {

// Empty when none is set.
QString BaseDbPasswordSetting();
// Replaces the held password (the one of the server the base database is on
// from now on); false when it could not be stored.
bool SaveBaseDbPassword(const QString& password);

}  // namespace velmarp
