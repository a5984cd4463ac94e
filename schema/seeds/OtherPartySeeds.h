#pragma once
// Demonstration operator and address-book contacts (one with a bank account).

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

void SeedDemoOtherParties(db::Connection& company);

}  // namespace velmarp::schema
