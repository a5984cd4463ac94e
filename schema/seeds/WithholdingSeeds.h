#pragma once
// The demonstration company's withholding entries, as the accounting program
// would have recorded them: two payees with two causals each, open, prepared
// for payment and paid, with the accounting movements of their fee documents.

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Needs the demonstration suppliers (SeedDemoPartiesAndLists) already there.
void SeedDemoWithholdingEntries(db::Connection& company);

}  // namespace velmarp::schema
