#pragma once
// Rows of the coded table (Tabelle) shipped with every company beside the
// payment terms: the invoicing types ('TFAT') and the saved views ('VIEW').
// Each row is added when missing; rows already there stay as they are.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

void AddShippedInvoicingTypes(db::Connection& company);
void AddShippedSavedViews(db::Connection& company);

}  // namespace velmarp::schema
