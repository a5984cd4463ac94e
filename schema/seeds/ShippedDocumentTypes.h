#pragma once
// The document types, causal and currency the system ships in a new or
// demonstration company: proforma note PROF, fee note NOTA, invoice FATT and
// credit note NC.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Adds each shipped row that the company lacks; rows already there stay as they are.
void AddShippedDocumentTypes(db::Connection& connection);

}  // namespace velmarp::schema
