#pragma once
// The schema of the two kinds of database: the base database (companies,
// users, profiles, menus) and each company's database. Each catalogue is read
// once from the text files under catalogue/ and carries the version of its
// last migration step; the version row table is part of both.

#include <vector>

#include "db/SchemaModel.h"
#include "db/schema/SchemaUpgrade.h"

namespace velmarp::schema {

const db::SchemaCatalogue& BaseCatalogue();
// The company catalogue holds, besides its text files, the work table of the
// generation procedures derived from TipiDoc (see Catalogues.cpp).
inline const QString TypeWorkTableName = QStringLiteral("zTEMP_TipiDoc");
// The service catalogue print's work table, derived from Articoli.
inline const QString ServicePrintTableName = QStringLiteral("zTEMP_StampaArt");
const db::SchemaCatalogue& CompanyCatalogue();

// In version order; a step's number is the schema version it brings.
const std::vector<db::MigrationStep>& BaseMigrations();
const std::vector<db::MigrationStep>& CompanyMigrations();

// Brings a database to its catalogue (see UpgradeDatabase).
db::UpgradeResult UpgradeBaseDatabase(db::Connection& connection, const db::BackupHook& backup = {});
db::UpgradeResult UpgradeCompanyDatabase(db::Connection& connection, const db::BackupHook& backup = {});

}  // namespace velmarp::schema
