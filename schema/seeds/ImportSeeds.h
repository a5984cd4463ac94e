#pragma once
// Demonstration settings of the services imports.

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// For "DEMO_P": the service billed for each kind of tax-agency channel file
// (`Tabelle` 'ENTR'), each added only when missing. Other companies get nothing.
void SeedDemoImportSettings(db::Connection& company, const QString& companyCode);

}  // namespace velmarp::schema
