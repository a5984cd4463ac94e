/*
 * Builds a database under a temporary name and renames it to its target once the build has
 * succeeded. A leftover with the same temporary name is dropped first, so a repeated run starts
 * empty.
 */
#include "companies/DatabaseBuild.h"

#include "session/DatabaseLocation.h"

namespace velmarp {

db::ConnectionSettings TemporarySettings(const db::ConnectionSettings& target, const QString& suffix) {
    db::ConnectionSettings s = target;
    if (s.engine == db::Engine::SQLite)
        s.path += QLatin1Char('.') + suffix;
    else
        s.database += QLatin1Char('_') + suffix;
    return s;
}

void BuildDatabase(const db::ConnectionSettings& target, const QString& suffix,
                   const std::function<void(const db::ConnectionSettings& temporary)>& build) {
    const db::ConnectionSettings temporary = TemporarySettings(target, suffix);
    if (DatabaseExists(temporary)) DropDatabase(temporary);
    CreateEmptyDatabase(temporary);
    try {
        build(temporary);
        RenameDatabase(temporary, target);
    } catch (...) {
        try {
            DropDatabase(temporary);
        } catch (const std::exception&) {
            // Left under its temporary name, which no company uses.
        }
        // Rethrows the build's or rename's own failure; one from the cleanup above is swallowed so
        // that it cannot replace it.
        throw;
    }
}

}  // namespace velmarp
