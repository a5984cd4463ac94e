#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "CompanyUpgrade.h"
#include "db/DatabaseUse.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/schema/CatalogueText.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaTools.h"
#include "db/schema/SchemaVersion.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

class CompanyUpgradeTest : public ::testing::TestWithParam<Engine> {
protected:
    // A company of the oldest version with one row in every table.
    std::unique_ptr<test::CompanyDatabase> oldCompany() {
        auto company = std::make_unique<test::CompanyDatabase>(GetParam());
        test::CreateWithRows(*company->open(), test::Version1CompanyCatalogue());
        return company;
    }
};

UpgradeOptions marked(const QString& version = QStringLiteral("2.6.000")) {
    UpgradeOptions o;
    o.versionText = version;
    o.installedVersion = QStringLiteral("2.6.0");
    return o;
}

}  // namespace

TEST_P(CompanyUpgradeTest, OldestVersionReachesTheCatalogueAndKeepsItsRows) {
    auto company = oldCompany();
    QStringList phases;
    int backups = 0;
    UpgradeOptions options = marked();
    options.backup = [&](Connection& held) {
        ++backups;
        // The backup runs on the held connection: nobody else gets in meanwhile.
        EXPECT_TRUE(DatabaseInUse(company->settings()));
        EXPECT_FALSE(held.inTransaction());
    };
    const CompanyUpgradeResult r = UpgradeCompany(company->settings(), UpgradeType::Quick, options,
                                                  [&](UpgradePhase, const QString& status) { phases << status; });
    ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(phases.contains("aggiornamento tabelle in corso..."));
    EXPECT_TRUE(phases.contains("aggiornamento dati in corso..."));
    EXPECT_TRUE(r.log.isEmpty()) << r.log.join('\n').toStdString();
    EXPECT_FALSE(DatabaseInUse(company->settings()));

    auto c = company->open();
    const SchemaDifferences diff = CompareWithCatalogue(schema::CompanyCatalogue(), DescribeDatabase(*c), c->engine());
    EXPECT_TRUE(diff.isEmpty()) << diff.describe().join('\n').toStdString();
    test::CompanyDatabase freshCompany(GetParam());
    {
        auto fresh = freshCompany.open();
        CreateDatabase(*fresh, schema::CompanyCatalogue());
        EXPECT_EQ(test::SchemaLines(*c), test::SchemaLines(*fresh));
    }
    EXPECT_EQ(test::MissingFilledRows(*c, test::Version1CompanyCatalogue()), QStringList());
    EXPECT_EQ(test::VersionRows(*c), (QStringList{QStringLiteral("schema %1").arg(schema::CompanyCatalogue().version),
                                                  "UPD 2.6.000"}));
    const QString desc = c->dialect().identifier("Desc");
    EXPECT_EQ(c->query("SELECT " + desc + " FROM Tabelle WHERE Cat = 'UPD'").value(0).toText().left(31),
              "Aggiornamento eseguito in data ");
    const QString clearMarker = "UPDATE Tabelle SET Dt1 = NULL, " + desc + " = NULL WHERE Cat = 'UPD'";

    // A second run changes nothing but the date of its marker.
    const QStringList schemaBefore = test::SchemaLines(*c);
    c->execute(clearMarker);
    const QStringList rowsBefore = test::TableChecksums(*c);
    c.reset();
    const CompanyUpgradeResult again = UpgradeCompany(company->settings(), UpgradeType::Full, marked());
    ASSERT_TRUE(again.succeeded()) << again.error.toStdString();
    c = company->open();
    c->execute(clearMarker);
    EXPECT_EQ(test::SchemaLines(*c), schemaBefore);
    EXPECT_EQ(test::TableChecksums(*c), rowsBefore);
}

TEST_P(CompanyUpgradeTest, AnotherSessionKeepsTheUpgradeOut) {
    auto company = oldCompany();
    auto session = company->open();
    HoldCompanyShared(*session);
    const QStringList before = test::TableChecksums(*session);
    const CompanyUpgradeResult r = UpgradeCompany(company->settings(), UpgradeType::Quick, marked());
    EXPECT_EQ(r.result, UpgradeInUse);
    EXPECT_EQ(r.error, CompanyInUseMessage());
    EXPECT_EQ(test::TableChecksums(*session), before);
    EXPECT_EQ(test::VersionRows(*session), QStringList{"schema 1"});

    // While the upgrade holds the company, a session cannot start.
    session.reset();
    UpgradeOptions options = marked();
    options.backup = [&](Connection&) {
        if (GetParam() == Engine::SQLite) {
            EXPECT_THROW(company->open(), DbError);
        } else {
            auto other = company->open();
            EXPECT_THROW(HoldCompanyShared(*other), DbError);
        }
    };
    EXPECT_TRUE(UpgradeCompany(company->settings(), UpgradeType::Quick, options).succeeded());
}

TEST_P(CompanyUpgradeTest, MissingDatabaseIsNotOpened) {
    ConnectionSettings missing;
    if (GetParam() == Engine::SQLite) {
        missing.path = "/nonexistent/folder/azienda.db";
    } else {
        missing = test::PostgresTestServer();
        missing.database = "nessuna_azienda";
    }
    const CompanyUpgradeResult r = UpgradeCompany(missing, UpgradeType::Quick, marked());
    EXPECT_EQ(r.result, UpgradeNotOpened);
    EXPECT_FALSE(r.error.isEmpty());
}

VELMARP_ON_BOTH_ENGINES(CompanyUpgradeTest);
