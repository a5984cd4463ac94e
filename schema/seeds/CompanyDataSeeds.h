#pragma once
// The demonstration company's own data beyond its name and address: tax
// numbers, region, tax regime, contacts and the fee-billing defaults.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Completes the company's Ditta row (which must exist).
void SeedDemoCompanyData(db::Connection& company);

}  // namespace velmarp::schema
