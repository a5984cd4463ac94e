#include <gtest/gtest.h>

#include "Catalogues.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaVersion.h"
#include "files/Workstation.h"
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

// A session's workstation identifier fits every table it keys: one length
// for every IDPC column, the one the identifier is cut to.
TEST(Catalogues, EveryWorkstationColumnHoldsTheWholeIdentifier) {
    int columns = 0;
    for (const SchemaCatalogue* catalogue : {&schema::BaseCatalogue(), &schema::CompanyCatalogue()})
        for (const TableDef& t : catalogue->tables)
            if (const ColumnDef* idpc = t.column(QStringLiteral("IDPC"))) {
                ++columns;
                EXPECT_EQ(idpc->size, WorkstationIdLength) << t.name.toStdString();
            }
    EXPECT_GT(columns, 0);
}
