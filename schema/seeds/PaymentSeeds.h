#pragma once
// The payment types (coded table 'TP') and payment terms ('CP') shipped with
// every company.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

void SeedPaymentTerms(db::Connection& company);

}  // namespace velmarp::schema
