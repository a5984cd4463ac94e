#pragma once
// The payment types (coded table 'TP') and payment terms ('CP') shipped with
// every company.

#include <QStringList>

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Adds each shipped payment type and term the company lacks; rows already
// there stay as they are.
void SeedPaymentTerms(db::Connection& company);
// Only the payment types (all when `codes` is empty), each when missing.
void AddShippedPaymentTypes(db::Connection& company, const QStringList& codes = {});

}  // namespace velmarp::schema
