/*
 * Covers how an upgrade brings the menu entries in Features and the rights of each profile in
 * Rights up to date without losing what an office changed. Both tests seed a current base
 * database, edit rows by hand until it looks like an older installation, and run
 * UpgradeBaseAndMenus. They run it again to show that a second pass changes nothing more. The
 * second test also follows NewFeatures, where an upgrade records the keys it added.
 */
#include <gtest/gtest.h>

#include "BaseUpgrade.h"
#include "Catalogues.h"
#include "CompanyFixture.h"
#include "db/Recordset.h"
#include "db/schema/DatabaseCreation.h"
#include "seeds/MenuCatalogueSeed.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

class MenuCatalogueTest : public ::testing::TestWithParam<Engine> {};

QString one(Connection& c, const QString& sql, const std::vector<Value>& params = {}) {
    Recordset rs = c.query(sql, params);
    return rs.isEmpty() ? QStringLiteral("<none>") : rs.value(0).toText();
}

}  // namespace

TEST_P(MenuCatalogueTest, ShippedEntriesAreRewrittenRetiredOnesGoAndTheOfficesRowsStay) {
    test::TestDatabase database(GetParam());
    Connection& base = database.connection();
    CreateDatabase(base, schema::BaseCatalogue());
    schema::SeedMenuCatalogue(base, AdministratorsProfile);
    // Counted before the edits below, so it is the number of entries the program ships.
    const int shipped = int(base.query("SELECT COUNT(*) FROM Features").value(0).toInt());
    // The accounting link: a row without a band that no profile is given.
    const QString accountingLink = "SELECT mnuName, mnuParent, Chiave, Descrizione, BeginGroup, OnToolbar, ImageID "
                                   "FROM Features WHERE ID = 99003";
    // Joins the fields of the first row with bars; no row gives an empty text. In the expected
    // link row the two leading bars are an empty name and parent, and the trailing bar an empty
    // image.
    auto row = [&](const QString& sql) {
        Recordset rs = base.query(sql);
        QStringList values;
        for (int i = 0; !rs.isEmpty() && i < rs.fieldCount(); ++i) values << rs.value(i).toText();
        return values.join('|');
    };
    const QString linkRow = "||moduli\\zaru&contab|Collegamento a contabilità|0|0|";
    EXPECT_EQ(row(accountingLink), linkRow);
    EXPECT_EQ(one(base, "SELECT COUNT(*) FROM Rights WHERE Chiave = 'moduli\\zaru&contab'"), "0");

    // What an older version and the office left behind: no accounting link yet.
    base.execute("DELETE FROM Features WHERE ID = 99003");
    base.execute("UPDATE Features SET Chiave = 'vecchio\\comando', Descrizione = 'Vecchia voce' WHERE ID = 20");
    // Row 5000 plays an entry that is no longer shipped and must go; row 60000 plays an extension
    // of the office and must stay.
    base.execute("INSERT INTO Features (ID, mnuParent, Chiave, Descrizione) VALUES (5000, 'mnuservizi', "
                 "'zaru\\listini', 'Listini'), (60000, 'mnuservizi', 'ext\\mio', 'Estensione')");
    base.execute("UPDATE Rights SET Abilitazione = 'read' WHERE Profilo = 'Administrators' AND Chiave = 'archivi\\clienti'");
    // A missing right of the administrators is expected back as "full", while the "read" set just
    // above must survive: the upgrade fills gaps for them but does not overwrite.
    base.execute("DELETE FROM Rights WHERE Profilo = 'Administrators' AND Chiave = 'app\\quit'");
    base.execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES ('Segreteria', 'app\\quit', 'none'), "
                 "('Administrators', 'vecchio\\comando', 'full')");

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        UpgradeBaseAndMenus(base);
        EXPECT_EQ(one(base, "SELECT Chiave FROM Features WHERE ID = 20"), "tools\\cambia_azienda");
        EXPECT_EQ(one(base, "SELECT COUNT(*) FROM Features WHERE Chiave = 'zaru\\listini'"), "0");
        EXPECT_EQ(row(accountingLink), linkRow);
        EXPECT_EQ(one(base, "SELECT Chiave FROM Features WHERE ID = 60000"), "ext\\mio");
        // The entry with ID 99003 is back and 5000 is gone, so the one row beyond the shipped ones
        // is 60000.
        EXPECT_EQ(one(base, "SELECT COUNT(*) FROM Features"), QString::number(shipped + 1));
        EXPECT_EQ(one(base, "SELECT Abilitazione FROM Rights WHERE Profilo = 'Administrators' AND Chiave = ?",
                      {"archivi\\clienti"}),
                  "read");
        EXPECT_EQ(one(base, "SELECT Abilitazione FROM Rights WHERE Profilo = 'Administrators' AND Chiave = ?",
                      {"app\\quit"}),
                  "full");
        EXPECT_EQ(one(base, "SELECT Abilitazione FROM Rights WHERE Profilo = 'Segreteria'"), "none");
        EXPECT_EQ(one(base, "SELECT COUNT(*) FROM Rights WHERE Chiave = 'moduli\\zaru&contab'"), "0");
    }
    // The key the row had before keeps its right.
    EXPECT_EQ(one(base, "SELECT COUNT(*) FROM Rights WHERE Chiave = 'vecchio\\comando'"), "1");
}

TEST_P(MenuCatalogueTest, AKeyAnUpgradeAddsIsClosedToEveryProfileButTheAdministrators) {
    test::TestDatabase database(GetParam());
    Connection& base = database.connection();
    CreateDatabase(base, schema::BaseCatalogue());
    // The profiles are added before the seeding, which writes rights for the profiles it finds.
    base.execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES ('Administrators', 'Amministratori'), "
                 "('Segreteria', 'Segreteria'), ('Tirocinio', 'Tirocinio')");
    // First start: every shipped key is new, and nobody is told of them.
    schema::SeedMenuCatalogue(base, AdministratorsProfile);
    EXPECT_EQ(one(base, "SELECT COUNT(*) FROM NewFeatures"), "0");
    EXPECT_EQ(one(base, "SELECT Abilitazione FROM Rights WHERE Profilo = 'Tirocinio' AND Chiave = ?", {"archivi\\azienda"}),
              "none");
    EXPECT_EQ(one(base, "SELECT Abilitazione FROM Rights WHERE Profilo = ? AND Chiave = ?",
                  {AdministratorsProfile, "archivi\\azienda"}),
              "full");
    // The accounting link is granted by the office alone, to the administrators too.
    EXPECT_EQ(one(base, "SELECT Abilitazione FROM Rights WHERE Profilo = ? AND Chiave = ?",
                  {AdministratorsProfile, "moduli\\zaru&contab"}),
              "<none>");
    EXPECT_EQ(one(base, "SELECT Abilitazione FROM Rights WHERE Profilo = 'Tirocinio' AND Chiave = ?",
                  {"moduli\\zaru&contab"}),
              "none");

    // An older version without "zaru\\servizi"; the office opened other keys and has a row of its own.
    base.execute("DELETE FROM Features WHERE Chiave = 'zaru\\servizi'");
    base.execute("DELETE FROM Rights WHERE Chiave = 'zaru\\servizi'");
    base.execute("UPDATE Rights SET Abilitazione = 'view' WHERE Profilo = 'Segreteria' AND Chiave = 'archivi\\azienda'");
    base.execute("DELETE FROM Rights WHERE Profilo = 'Tirocinio' AND Chiave = 'archivi\\clienti'");
    // Has to follow the deletion of this key's rights above, which would otherwise remove it as
    // well.
    base.execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES ('Segreteria', 'zaru\\servizi', 'edit')");
    UpgradeBaseAndMenus(base);

    const auto level = [&](const char* profile, const char* key) {
        return one(base, "SELECT Abilitazione FROM Rights WHERE Profilo = ? AND Chiave = ?", {profile, key});
    };
    EXPECT_EQ(level("Tirocinio", "zaru\\servizi"), "none");
    EXPECT_EQ(level("Administrators", "zaru\\servizi"), "full");
    EXPECT_EQ(level("Segreteria", "zaru\\servizi"), "edit");       // the office's own row
    EXPECT_EQ(level("Segreteria", "archivi\\azienda"), "view");    // rows an office wrote stay
    // Tirocinio's right was deleted while the entry stayed in Features, so the key is not new and
    // the gap is left open, unlike the administrators' missing rights in the test above.
    EXPECT_EQ(level("Tirocinio", "archivi\\clienti"), "<none>");   // a key already there is not closed again
    // The update records the entry it added, once, for the administrators' next log-on.
    EXPECT_EQ(one(base, "SELECT Chiave FROM NewFeatures"), "zaru\\servizi");
    // The key is now present in Features, so this run finds nothing new. The count also confirms
    // that the single value read above was the only row.
    UpgradeBaseAndMenus(base);
    EXPECT_EQ(one(base, "SELECT COUNT(*) FROM NewFeatures"), "1");
}

VELMARP_ON_BOTH_ENGINES(MenuCatalogueTest);
