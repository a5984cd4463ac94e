#pragma once
// A new company database is built under a temporary name beside its target
// ("<file>.<suffix>", or "<database>_<suffix>" on a server) and takes the
// target's name only once complete, so that a failure never leaves a
// half-built database where a company's database belongs.

#include <QString>
#include <functional>

#include "db/ConnectionSettings.h"

namespace velmarp {

db::ConnectionSettings TemporarySettings(const db::ConnectionSettings& target, const QString& suffix);

// Creates the empty temporary database, runs the build on it and renames it
// to the target (replacing what is there). A failing build or rename removes
// the temporary database and the failure goes on to the caller.
void BuildDatabase(const db::ConnectionSettings& target, const QString& suffix,
                   const std::function<void(const db::ConnectionSettings& temporary)>& build);

}  // namespace velmarp
