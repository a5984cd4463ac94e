#pragma once
// Demonstration services and the services billing procedure.

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// For the professional demonstration company "DEMO_P": a few services of
// the demonstration clients, and procedure 1 "Fatturazione servizi", whose
// "@SERV@" row makes pro-forma notes (PROF); procedure 2 "Fatturazione
// notule pro-forma", which turns pro-forma notes into invoices (FATT); two
// non-conformity codes ('NC'). Other companies get nothing.
void SeedDemoServices(db::Connection& company, const QString& companyCode);

}  // namespace velmarp::schema
