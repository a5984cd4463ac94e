#pragma once
// The demonstration company's own data beyond its name and address: tax
// numbers, region, tax regime, welfare fund, contacts and the fee-billing
// defaults.

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::schema {

// Completes the company's Ditta row (which must exist), and puts the clients'
// and suppliers' accounts it names into the chart of accounts.
void SeedDemoCompanyData(db::Connection& company);

// The e-invoice folders of company `code` (AziendaCFG, Tipo 'FTEL'),
// relative: they lie beside the company's database. Folders the company held
// are replaced.
void SeedEinvoiceFolders(db::Connection& company, const QString& code);

}  // namespace velmarp::schema
