#pragma once
// Demonstration clients and their bank accounts.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

void SeedDemoClients(db::Connection& company);

}  // namespace velmarp::schema
