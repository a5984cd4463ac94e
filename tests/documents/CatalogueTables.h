#pragma once
// The company catalogue's tables for the documents tests and benchmark.

#include "db/SchemaModel.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::test {

const db::SchemaCatalogue& DocumentsCatalogue();

// Creates the catalogue's tables in an empty database (the catalogue's DDL
// for the two engines, kept to what these tables need).
void CreateCatalogueTables(db::Connection& connection);

}  // namespace velmarp::test
