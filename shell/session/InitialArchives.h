#pragma once
// The archives of a fresh installation, built from the schema catalogue: the
// base database with the Administrator account and profile, the menu
// catalogue and the two demonstration companies, and each demonstration
// company's own database with the reference data a session needs.

#include <QString>

#include "db/ConnectionSettings.h"

namespace velmarp::db {
class Connection;
}

#include "session/AppSession.h"

namespace velmarp {

inline const QString kDemoCompany = QStringLiteral("DEMO");
inline const QString kDemoCompanyP = QStringLiteral("DEMO_P");
inline const QString kAdministratorAccount = QStringLiteral("Administrator");

bool IsDemoCompany(const QString& code);

// Creates the base database at the location (file or server database) and
// fills it; the demonstration companies are registered beside it, under
// `companiesFolder` for files, with their reports under `reportsFolder`.
void CreateBaseArchive(const QString& baseLocation, const db::ConnectionSettings& settings,
                       const QString& companiesFolder, const QString& reportsFolder);

// Fills a new base database (its tables already created).
void SeedBaseArchive(db::Connection& base, const QString& baseLocation, const QString& companiesFolder,
                     const QString& reportsFolder);

// Creates a demonstration company's database and fills it; the first fiscal
// year is the calendar year of today.
void CreateDemoCompanyArchive(const db::ConnectionSettings& settings, const QString& code);
void SeedDemoCompany(db::Connection& company, const QString& code);

}  // namespace velmarp
