#pragma once
// Demonstration suppliers, other parties, price-list headers and document notes.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

void SeedDemoPartiesAndLists(db::Connection& company);

}  // namespace velmarp::schema
