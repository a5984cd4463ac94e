/*
 * Makes a company upgrade fail at one point after another and demands that schema, version rows
 * and table contents end up as they were. A case can prepare the old database, alter the
 * catalogue, steps or options given to UpgradeCompany, or have the progress callback throw. The
 * state is recorded after the preparation and before the upgrade, then compared through a
 * connection opened afterwards.
 */
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "CompanyUpgrade.h"
#include "DueDateRebuild.h"
#include "db/DbError.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

class FailedUpgradeTest : public ::testing::TestWithParam<Engine> {};

struct FailureCase {
    const char* name;
    // Runs before the state is recorded, so what it changes is part of what must survive.
    std::function<void(Connection&)> prepare;  // on the old company
    std::function<void(SchemaCatalogue&, std::vector<MigrationStep>&, UpgradeOptions&)> inject;
    // Empty when a case leaves it out; an empty optional equals no phase, so the callback then
    // never throws.
    std::optional<UpgradePhase> throwAt;       // the progress callback fails there
};

}  // namespace

TEST_P(FailedUpgradeTest, AFailureInAnyPhaseLeavesTheCompanyAsItWas) {
    const auto none = [](Connection&) {};
    const auto same = [](SchemaCatalogue&, std::vector<MigrationStep>&, UpgradeOptions&) {};
    const FailureCase cases[] = {
        {"migration step", none,
         [](SchemaCatalogue& catalogue, std::vector<MigrationStep>& steps, UpgradeOptions&) {
             catalogue.version = 2;
             steps.push_back({2, "rinomina", [](MigrationContext& m) {
                                  // The rename comes before the throw so that there is a change
                                  // already made to undo.
                                  m.renameColumn("TbClient", "cmclcoivdf", "cmclcoivdf_old");
                                  throw DbError(ErrEngine, "guasto simulato");
                              }});
         }},
        {"column change", [](Connection& c) { c.execute("UPDATE TbClient SET cmclcoivdf = NULL"); },
         [](SchemaCatalogue& catalogue, std::vector<MigrationStep>&, UpgradeOptions&) {
             // The nulls that this case's preparation puts in the column cannot meet the new NOT
             // NULL.
             for (TableDef& t : catalogue.tables)
                 for (ColumnDef& column : t.columns)
                     if (column.name.compare("cmclcoivdf", Qt::CaseInsensitive) == 0) column.nullable = false;
         }},
        {"view that does not compile", none,
         [](SchemaCatalogue& catalogue, std::vector<MigrationStep>&, UpgradeOptions&) {
             catalogue.views.push_back({"qry_Guasta", "SELECT Inesistente FROM TbClient"});
         }},
        {"data step", [](Connection& c) { test::RefuseRows(c, "Tabelle", "Cat", "TFAT"); }, same},
        {"due-date rebuild", none,
         [](SchemaCatalogue&, std::vector<MigrationStep>&, UpgradeOptions& o) {
             o.installedVersion = "2.5.12";
             // Stands in for the whole rebuild; the counter case below passes the real
             // RebuildDueDates and has it fail from within.
             o.rebuildDueDates = [](Connection&, const auto&) { throw DbError(ErrEngine, "guasto simulato"); };
         }},
        {"due-date counter", [](Connection& c) { test::RefuseRows(c, "Contatori", "CTQuale", "SCAD"); },
         [](SchemaCatalogue&, std::vector<MigrationStep>&, UpgradeOptions& o) {
             o.installedVersion = "2.5.12";
             o.rebuildDueDates = RebuildDueDates;
         }},
        {"version marker", [](Connection& c) { test::RefuseRows(c, "Tabelle", "Cat", "UPD"); }, same},
        {"relations", none, same, UpgradePhase::Relations},
        {"final check", none, same, UpgradePhase::Check},
    };
    for (const FailureCase& k : cases) {
        SCOPED_TRACE(k.name);
        // A new database per case: the upgrade connects by itself from the settings, so a
        // transaction held here could not undo its work.
        test::CompanyDatabase company(GetParam());
        QStringList schemaBefore, versionsBefore, rowsBefore;
        {
            auto c = company.open();
            test::CreateWithRows(*c, test::Version1CompanyCatalogue());
            k.prepare(*c);
            schemaBefore = test::SchemaLines(*c);
            versionsBefore = test::VersionRows(*c);
            rowsBefore = test::TableChecksums(*c);
        }
        // Local copies keep an injected fault inside its case. The options point at them, so they
        // must outlive the UpgradeCompany call.
        SchemaCatalogue catalogue = schema::CompanyCatalogue();
        std::vector<MigrationStep> steps = schema::CompanyMigrations();
        UpgradeOptions options;
        options.installedVersion = "2.6.0";
        // Comes after the default version because the due-date cases overwrite it.
        k.inject(catalogue, steps, options);
        options.catalogue = &catalogue;
        options.steps = &steps;
        const CompanyUpgradeResult r =
            UpgradeCompany(company.settings(), UpgradeType::Quick, options, [&](UpgradePhase phase, const QString&) {
                if (k.throwAt == phase) throw DbError(ErrEngine, "guasto simulato");
            });
        EXPECT_EQ(r.result, UpgradeFailed);
        EXPECT_FALSE(r.error.isEmpty());
        // A new connection reads what the database really kept, not the state of the one used
        // before.
        auto c = company.open();
        EXPECT_EQ(test::SchemaLines(*c), schemaBefore);
        EXPECT_EQ(test::VersionRows(*c), versionsBefore);
        EXPECT_EQ(test::TableChecksums(*c), rowsBefore);
    }
}

VELMARP_ON_BOTH_ENGINES(FailedUpgradeTest);
