#pragma once
// The base-database password: an installation setting in the user's secret
// store ("VELMARP/BaseDbPassword"), read by the program and the updater.

#include <QString>

namespace velmarp {

// Empty when none is set.
QString BaseDbPasswordSetting();

}  // namespace velmarp
