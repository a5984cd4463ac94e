#pragma once
// Demonstration data of the registries: nations with their VAT-number length,
// client categories, types, sectors and invoicing types, a zone, post codes,
// an exclusion period, the office's own bank, the own price list of client
// 000001 (from the catalogue's fee and expense services, one recurring) and
// two destinations.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// After the clients and the service catalogue were seeded.
void SeedDemoRegistries(db::Connection& company);

}  // namespace velmarp::schema
