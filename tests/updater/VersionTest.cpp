/*
 * Pins how version texts are read and compared, and how the result decides whether UpgradeCompany
 * rebuilds a company's due dates. The version is taken from the company's 'UPD' rows, and from the
 * installed version when there are none. The rebuild and the question before it are callbacks, so
 * the tests count calls and check the transaction state in place of doing a real rebuild.
 */
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "CompanyUpgrade.h"
#include "VersionText.h"
#include "db/schema/DatabaseCreation.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

TEST(VersionTextTest, PartsCompareAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        // 1 when a is the newer version, 0 when both are equal, -1 when a is the older.
        int order;
    } cases[] = {
        {"2.10.000", "2.6.000", 1}, {"2.5.12", "2.5.012", 0}, {"2.6", "2.6.000", 0},
        {"2.5.999", "2.6.0", -1},   {"10.0.0", "9.99.99", 1},
    };
    // A missing part counts as zero and leading zeros do not matter, so 2.6 equals 2.6.000. As
    // text 2.10.000 would sort below 2.6.000; as numbers 10 is above 6.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.a) + " " + k.b);
        EXPECT_EQ(CompareVersions(*ParseVersion(k.a), *ParseVersion(k.b)), k.order);
    }
    // At least two parts are needed and each must be a number: "2.6" can be read, "2" and "2..1"
    // cannot. The result is then empty and does not stand for version 0.
    for (const char* unknown : {"", "(non riconosciuta)", "2", "2.x.0", "2..1", " . ", "-2.6"})
        EXPECT_FALSE(ParseVersion(unknown)) << unknown;
    EXPECT_EQ(ProgramVersionText(), "2.6.000");
}

// Which archives have their due dates rebuilt, by the 'UPD' rows they carry
// and the installed version standing in when they carry none; never twice.
TEST(VersionTextTest, OnlyArchivesBelowTwoSixAreRebuiltAndOnlyOnce) {
    struct Case {
        const char* name;
        // With several rows the numerically highest decides: 2.10.000 outranks 2.5.000, so that
        // company is not rebuilt.
        QStringList upd;
        const char* installed;
        bool rebuilt;
        // Set where the version cannot be told: nothing is rebuilt and the log says so. An
        // unreadable marker does not fall back on the installed version, since 2.5.0 would then
        // have led to a rebuild.
        bool logged;
    } cases[] = {
        {"marked 2.5.012", {"2.5.012"}, "2.6.0", true, false},
        {"no marker, installed 2.5.12", {}, "2.5.12", true, false},
        {"no marker, installed 2.6.0", {}, "2.6.0", false, false},
        {"highest marker counts numerically", {"2.5.000", "2.10.000"}, "", false, false},
        {"old major", {"1.9.000"}, "", true, false},
        {"unknown installed version", {}, "(non riconosciuta)", false, true},
        {"unreadable marker", {"versione"}, "2.5.0", false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::CompanyDatabase company(Engine::SQLite);
        {
            auto c = company.open();
            // The tables are already those of the current catalogue, so the cases differ only in
            // their markers and installed version.
            CreateDatabase(*c, schema::CompanyCatalogue());
            for (const QString& u : k.upd) c->execute("INSERT INTO Tabelle (Cat, Cod) VALUES ('UPD', ?)", {u});
        }
        int rebuilds = 0, questions = 0;
        UpgradeOptions options;
        options.installedVersion = k.installed;
        options.rebuildDueDates = [&](Connection& c, const auto& status) {
            EXPECT_TRUE(c.inTransaction());
            status("Generazione archivio scadenze in corso...\n(Parcella 2024-1 del 01/03/2024)");
            ++rebuilds;
        };
        // The question comes before the transaction begins, so none stays open while the user
        // thinks; the rebuild itself runs inside it.
        options.confirmRebuild = [&](Connection& c) {
            EXPECT_FALSE(c.inTransaction());
            return ++questions, true;
        };
        QStringList rebuildLines;
        const CompanyUpgradeResult r =
            UpgradeCompany(company.settings(), UpgradeType::Quick, options, [&](UpgradePhase phase, const QString& line) {
                if (phase == UpgradePhase::Rebuild) rebuildLines << line;
            });
        ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
        EXPECT_EQ(rebuilds, k.rebuilt ? 1 : 0);
        // The rebuild's own lines reach status line 2 after its first one.
        const QStringList expectedLines{"Generazione archivio scadenze in corso...",
                                        "Generazione archivio scadenze in corso...\n(Parcella 2024-1 del 01/03/2024)"};
        EXPECT_EQ(rebuildLines, k.rebuilt ? expectedLines : QStringList());
        // The user is asked once for each rebuild, and not at all when none is due.
        EXPECT_EQ(questions, rebuilds);
        EXPECT_EQ(r.rebuilt, k.rebuilt);
        // Every run without a postcode list says so; only the version's own lines count here.
        QStringList versionLines = r.log;
        versionLines.removeIf([](const QString& line) { return line.startsWith("Elenco dei CAP"); });
        EXPECT_EQ(!versionLines.isEmpty(), k.logged) << r.log.join('\n').toStdString();
        // The same company with the same options again: the count must stay where the first run
        // left it.
        ASSERT_TRUE(UpgradeCompany(company.settings(), UpgradeType::Quick, options).succeeded());
        EXPECT_EQ(rebuilds, k.rebuilt ? 1 : 0);
    }
}

TEST(VersionTextTest, RebuildDeclinedBeforeTheUpgradeIsNotRun) {
    test::CompanyDatabase company(Engine::SQLite);
    CreateDatabase(*company.open(), schema::CompanyCatalogue());
    UpgradeOptions options;
    // No 'UPD' row and 2.5.12 installed is a case that is rebuilt above. Here the answer is No,
    // and the upgrade must succeed all the same.
    options.installedVersion = "2.5.12";
    bool ran = false;
    options.rebuildDueDates = [&](Connection&, const auto&) { ran = true; };
    options.confirmRebuild = [](Connection&) { return false; };
    EXPECT_TRUE(UpgradeCompany(company.settings(), UpgradeType::Quick, options).succeeded());
    EXPECT_FALSE(ran);
}
