#pragma once
// The demonstration merchandise groups with their lines, and the demonstration
// services placed in them.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Needs the demonstration services (SeedDemoFeeCodes) already there.
void SeedDemoMerchandiseGroups(db::Connection& company);

}  // namespace velmarp::schema
