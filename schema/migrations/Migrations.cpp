// The numbered migration steps of each database, oldest first. A step does
// only what adding missing objects cannot: renames, type changes, data moves.
// Add a step with the next number; never renumber or change a released one.
#include "Catalogues.h"

namespace velmarp::schema {

const std::vector<db::MigrationStep>& BaseMigrations() {
    static const std::vector<db::MigrationStep> steps = {};
    return steps;
}

const std::vector<db::MigrationStep>& CompanyMigrations() {
    static const std::vector<db::MigrationStep> steps = {};
    return steps;
}

}  // namespace velmarp::schema
