#include "Catalogues.h"

#include <algorithm>

#include "db/schema/CatalogueText.h"
#include "db/schema/SchemaVersion.h"

namespace velmarp::schema {

namespace {

db::SchemaCatalogue load(const QString& folder, const std::vector<db::MigrationStep>& steps) {
    db::SchemaCatalogue catalogue = db::LoadCatalogueFolder(QStringLiteral(":/schema/catalogue/") + folder);
    if (!catalogue.table(db::SchemaVersionTable().name)) catalogue.tables.push_back(db::SchemaVersionTable());
    catalogue.version = 1;
    for (const db::MigrationStep& s : steps) catalogue.version = std::max(catalogue.version, s.version);
    return catalogue;
}

}  // namespace

const db::SchemaCatalogue& BaseCatalogue() {
    static const db::SchemaCatalogue catalogue = load(QStringLiteral("base"), BaseMigrations());
    return catalogue;
}

const db::SchemaCatalogue& CompanyCatalogue() {
    static const db::SchemaCatalogue catalogue = load(QStringLiteral("company"), CompanyMigrations());
    return catalogue;
}

db::UpgradeResult UpgradeBaseDatabase(db::Connection& connection, const db::BackupHook& backup) {
    return db::UpgradeDatabase(connection, BaseCatalogue(), BaseMigrations(), backup);
}

db::UpgradeResult UpgradeCompanyDatabase(db::Connection& connection, const db::BackupHook& backup) {
    return db::UpgradeDatabase(connection, CompanyCatalogue(), CompanyMigrations(), backup);
}

}  // namespace velmarp::schema
