#include <gtest/gtest.h>

#include "Catalogues.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaVersion.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;

class CataloguesTest : public ::testing::TestWithParam<Engine> {};

TEST_P(CataloguesTest, BothDatabasesAreCreatedAndFoundComplete) {
    struct Kind {
        const SchemaCatalogue& catalogue;
        UpgradeResult (*upgrade)(Connection&, const BackupHook&);
    };
    for (const Kind& kind : {Kind{schema::BaseCatalogue(), schema::UpgradeBaseDatabase},
                             Kind{schema::CompanyCatalogue(), schema::UpgradeCompanyDatabase}}) {
        test::TestDatabase database(GetParam());
        Connection& c = database.connection();
        EXPECT_GE(kind.catalogue.version, 1);
        ASSERT_NE(kind.catalogue.table("SchemaVersion"), nullptr);
        CreateDatabase(c, kind.catalogue);
        EXPECT_EQ(ReadSchemaVersion(c), kind.catalogue.version);
        const UpgradeResult r = kind.upgrade(c, {});
        EXPECT_FALSE(r.changed()) << r.added.describe().join("\n").toStdString();
    }
}

VELMARP_ON_BOTH_ENGINES(CataloguesTest);
