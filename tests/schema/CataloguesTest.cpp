/*
 * Creates the base and company databases from their catalogues on each engine and checks the
 * result. One test shows that a fresh database already matches what the upgrade expects, another
 * asks the engine's planner how it would find the row a relation refers to, and the last checks
 * column sizes in the catalogues without a database.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "Catalogues.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/Names.h"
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
    // Each catalogue is paired with its own upgrade and gets a new database for its turn of the
    // loop.
    for (const Kind& kind : {Kind{schema::BaseCatalogue(), schema::UpgradeBaseDatabase},
                             Kind{schema::CompanyCatalogue(), schema::UpgradeCompanyDatabase}}) {
        test::TestDatabase database(GetParam());
        Connection& c = database.connection();
        EXPECT_GE(kind.catalogue.version, 1);
        ASSERT_NE(kind.catalogue.table("SchemaVersion"), nullptr);
        CreateDatabase(c, kind.catalogue);
        EXPECT_EQ(ReadSchemaVersion(c), kind.catalogue.version);
        // An upgrade right after creation must find nothing to do. A change here means that
        // creation and upgrade disagree about the catalogue, and the message lists what was added.
        const UpgradeResult r = kind.upgrade(c, {});
        EXPECT_FALSE(r.changed()) << r.added.describe().join("\n").toStdString();
    }
}

TEST_P(CataloguesTest, ReferencedRowsAreLookedUpThroughTheirKeyOnly) {
    // Each row written checks its header by the header's key; another index
    // led by the key's first column (the year) would let the server's planner
    // take it for a new year without statistics and scan the whole year.
    test::TestDatabase database(GetParam());
    Connection& c = database.connection();
    const SchemaCatalogue& catalogue = schema::CompanyCatalogue();
    CreateDatabase(c, catalogue);
    c.setCatalogue(&catalogue);
    ASSERT_FALSE(catalogue.relations.empty());
    // PostgreSQL may otherwise plan a prepared statement for the actual values. Forcing the
    // generic plan shows the choice made without knowing them.
    if (GetParam() == Engine::PostgreSQL) c.execute("SET plan_cache_mode = force_generic_plan");
    for (const RelationDef& r : catalogue.relations) {
        // An index that starts with the key's first column must go on with the rest of the key in
        // the same order. For a key (a, b), an index (a, b, c) passes, while (a, c) or (a) alone
        // fails.
        for (const IndexDef& i : catalogue.table(r.relatedTable)->indexes)
            if (!i.primary && SameName(i.columns.front(), r.relatedColumns.front()))
                EXPECT_TRUE(SameNames(i.columns.mid(0, r.relatedColumns.size()), r.relatedColumns))
                    << i.name.toStdString();
        // For a key of two columns a and b this gives "a = $1 AND b = $2" and the arguments "1,
        // 1".
        QStringList keys, marks;
        for (int k = 0; k < r.relatedColumns.size(); ++k) {
            keys << r.relatedColumns[k] + QStringLiteral(" = $%1").arg(k + 1);
            marks << QStringLiteral("1");
        }
        const QString lookup = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(r.relatedTable, keys.join(" AND "));
        QString plan;
        if (GetParam() == Engine::PostgreSQL) {
            // FOR KEY SHARE is the lock PostgreSQL takes when it checks a foreign key, so the
            // planned statement resembles that check.
            c.execute(QStringLiteral("PREPARE header_lookup AS ") + lookup + QStringLiteral(" FOR KEY SHARE"));
            c.forEachRow(QStringLiteral("EXPLAIN EXECUTE header_lookup(%1)").arg(marks.join(", ")), {},
                         [&](const RowView& row) {
                             plan += row.value(0).toText() + '\n';
                             return true;
                         });
            // The next relation uses the name again, and preparing a name that still exists is an
            // error.
            c.execute("DEALLOCATE header_lookup");
        } else {
            // No parameters are bound here, so the placeholders become plain 1s; the pattern takes
            // one digit, which covers keys of up to nine columns. The copy is needed because
            // replace changes its string and lookup is const. Column 3 of SQLite's plan holds the
            // readable detail.
            c.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + QString(lookup).replace(QRegularExpression("\\$\\d"), "1"),
                         {}, [&](const RowView& row) {
                             plan += row.value(3).toText() + '\n';
                             return true;
                         });
        }
        // The plan names the index it uses, and either spelling marks the primary key's. A plain
        // table scan would contain neither.
        EXPECT_TRUE(plan.contains(QStringLiteral("pkey")) || plan.contains(QStringLiteral("PrimaryKey")))
            << r.name.toStdString() << "\n" << plan.toStdString();
    }
}

VELMARP_ON_BOTH_ENGINES(CataloguesTest);

// A session's workstation identifier fits every table it keys: one length
// for every IDPC column, the one the identifier is cut to.
TEST(Catalogues, EveryWorkstationColumnHoldsTheWholeIdentifier) {
    // Counted so that the test cannot pass by finding no IDPC column at all.
    int columns = 0;
    for (const SchemaCatalogue* catalogue : {&schema::BaseCatalogue(), &schema::CompanyCatalogue()})
        for (const TableDef& t : catalogue->tables)
            if (const ColumnDef* idpc = t.column(QStringLiteral("IDPC"))) {
                ++columns;
                EXPECT_EQ(idpc->size, WorkstationIdLength) << t.name.toStdString();
            }
    EXPECT_GT(columns, 0);
}
