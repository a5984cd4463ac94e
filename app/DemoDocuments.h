#pragma once
// The documents of the demonstration company "DEMO_P", written by the
// documents and due-date engines so that recalculating them changes nothing:
// pro-forma notes of two clients (one overdue, one partly paid by its first
// instalment), a suspended fee note and an invoice not yet due.

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// Inside the caller's transaction; other companies get nothing.
void SeedDemoDocuments(db::Connection& company, const QString& companyCode);

}  // namespace velmarp
