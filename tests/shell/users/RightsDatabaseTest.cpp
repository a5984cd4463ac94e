// Which database holds the menu and rights tables, and the rights look-ups
// of the application object that follow it.
#include <gtest/gtest.h>

#include "AdminFixture.h"
#include "users/RightsDatabase.h"

using namespace velmarp;

namespace {

// Checks that the company database answers for menus and rights only when it holds both Features
// and Rights, and that the base answers otherwise. The fixture's company starts without the two
// tables, and this helper adds one by name from the base catalogue's definition. The first test
// compares which connection is chosen, the second what the application's look-ups then return.
void addBaseTable(db::Connection& c, const char* name) { db::CreateCatalogueTable(c, schema::BaseCatalogue(), name); }

class RightsDatabaseTest : public ::testing::TestWithParam<db::Engine> {};

TEST_P(RightsDatabaseTest, CompanyOnlyWhenItHoldsBothTables) {
    const struct {
        bool features, rights, fromCompany;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        test::AdminFixture fx(GetParam());
        if (c.features) addBaseTable(fx.company(), "Features");
        if (c.rights) addBaseTable(fx.company(), "Rights");
        EXPECT_EQ(CompanyHoldsRights(fx.company()), c.fromCompany) << c.features << c.rights;
        // Addresses are compared because the function returns a reference to one of the two
        // connections it was given.
        EXPECT_EQ(&RightsDatabase(fx.base(), &fx.company()), c.fromCompany ? &fx.company() : &fx.base());
        EXPECT_EQ(&RightsDatabase(fx.base(), nullptr), &fx.base());
    }
}

TEST_P(RightsDatabaseTest, LookUpsReadTheRightsDatabase) {
    test::AdminFixture fx(GetParam());
    cApplication& app = fx.app();
    EXPECT_EQ(app.GetKeyRights("app\\quit").value(0), "FULL");  // base rows of Administrators
    EXPECT_TRUE(app.GetFeatureStatus("app\\quit"));

    // The tables are added while the application is already running, and its next look-ups must
    // follow them without a new start.
    addBaseTable(fx.company(), "Features");
    addBaseTable(fx.company(), "Rights");
    fx.company().execute("INSERT INTO Features (ID, Chiave, Descrizione) VALUES (1, 'archivi\\clienti', 'Clienti')");
    fx.company().execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione, ctlLocked) "
                         "VALUES ('Administrators', 'archivi\\clienti', 'view', 'L')");
    // The list holds level, locked and hidden in that order. The level comes back in upper case:
    // the stored view is read as VIEW.
    EXPECT_EQ(app.GetKeyRights("archivi\\clienti"), (QStringList{"VIEW", "L", ""}));
    EXPECT_EQ(app.GetKeyRights("app\\quit"), (QStringList{"", "", ""}));
    EXPECT_TRUE(app.GetFeatureStatus("archivi\\clienti"));
    EXPECT_FALSE(app.GetFeatureStatus("app\\quit"));
    QString level, locked, hidden;
    ASSERT_EQ(app.usrGetRights("Administrators", "archivi\\clienti", level, locked, hidden), 0);
    // Unlike GetKeyRights, this call hands back the level as stored, in lower case.
    EXPECT_EQ(level, "view");
    // A key without a row of its own answers its level too, never a code a
    // component could take for "no restriction".
    EXPECT_EQ(app.usrGetRights("Administrators", "app\\quit", level, locked, hidden), 0);
    EXPECT_EQ(level, "");
    EXPECT_EQ(app.usrGetRights("Ospiti", "archivi\\clienti", level, locked, hidden), 0);
    // Ospiti has no right for a key that Features lists and gets none, while app\quit, which is in
    // neither company table, gave an empty level.
    EXPECT_EQ(level, "none");
}

VELMARP_ON_BOTH_ENGINES(RightsDatabaseTest);

}  // namespace
