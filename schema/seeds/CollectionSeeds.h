#pragma once
// What the collections need in the demonstration company "DEMO_P": the own
// bank and the payment terms of invoices made at collection in the company
// data, and the collection causal whose guided rows credit the clients'
// control account and debit the cash account.

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Needs the company row, the demonstration registries (the own bank) and the
// shipped payment terms already there. Other companies get nothing.
void SeedDemoCollections(db::Connection& company, const QString& companyCode);

}  // namespace velmarp::schema
