#pragma once
// The VAT codes a new or demonstration company starts with: the ordinary
// rates and the zero-rate codes an office needs on its fee notes, each with
// the detailed e-invoice nature it carries.

#include <QStringList>

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Adds each shipped code (all when `codes` is empty) that the company lacks;
// codes already there stay as they are.
void AddShippedVatCodes(db::Connection& connection, const QStringList& codes = {});

}  // namespace velmarp::schema
