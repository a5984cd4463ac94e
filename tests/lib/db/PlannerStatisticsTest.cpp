// SQLite's planner statistics follow the data: taken of the tables that hold
// rows, taken again once a table has more than doubled or halved, dropped
// when it empties, and brought up to date by a commit after many changes.
#include <gtest/gtest.h>

#include "support/DbTestSupport.h"
#include "db/PlannerStatistics.h"
#include "db/TableInserter.h"

using namespace velmarp;
using namespace velmarp::db;

namespace {

TEST(PlannerStatistics, ATableIsAnalysedAgainWhenItsRowsHaveDoubledOrHalved) {
    struct Case {
        long long now;
        std::optional<long long> then;
        bool outdated;
    };
    const Case cases[] = {
        {0, std::nullopt, false},   // empty and never analysed: the planner's defaults stand
        {1, std::nullopt, true},    // rows and no statistics
        {105, 5, false},            // 100 rows more: a change of no account
        {106, 5, true},             // 101 more and over twice 5
        {1999, 1000, false},        // 999 more, under twice 1000
        {2001, 1000, true},         // over twice 1000
        {501, 1000, false},         // 1002 is not under 1000
        {499, 1000, true},          // 998 is under 1000: halved
        {0, 1000, true},            // emptied: its statistics go
        {0, 100, false},            // 100 fewer: of no account
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatisticsOutdated(c.now, c.then), c.outdated)
            << c.now << " rows now, " << (c.then ? *c.then : -1) << " then";
}

class PlannerStatisticsOnSqlite : public testing::Test {
protected:
    void SetUp() override {
        c.execute("CREATE TABLE Filled (ID INTEGER PRIMARY KEY, Codice TEXT)");
        c.execute("CREATE INDEX FilledCode ON Filled (Codice)");
        c.execute("CREATE TABLE Empty (ID INTEGER PRIMARY KEY)");
    }
    void add(int from, int to) {
        Transaction t = c.transaction();
        TableInserter rows(c, "Filled", {"ID", "Codice"});
        for (int n = from; n <= to; ++n) rows.add({Value(n), Value(QStringLiteral("K%1").arg(n % 7))});
        rows.flush();
        t.commit();
    }
    // The rows the statistics give each table ("Filled" and its index agree).
    std::map<QString, long long> statistics() {
        std::map<QString, long long> rows;
        c.forEachRow("SELECT tbl, CAST(stat AS INTEGER) FROM sqlite_stat1", {}, [&](const RowView& r) {
            rows[r.value(0).toText()] = r.value(1).toInt();
            return true;
        });
        return rows;
    }
    test::TestDatabase db{Engine::SQLite};
    Connection& c = db.connection();
};

TEST_F(PlannerStatisticsOnSqlite, FollowTheRowsAtEachCheckAndAfterABulkCommit) {
    add(1, 20);  // 20 changes: the commit does not check
    EXPECT_TRUE(c.query("SELECT name FROM sqlite_master WHERE name = 'sqlite_stat1'").isEmpty());
    EXPECT_EQ(KeepPlannerStatistics(c), QStringList{QStringLiteral("Filled")});
    EXPECT_EQ(statistics(), (std::map<QString, long long>{{"Filled", 20}}));
    EXPECT_TRUE(KeepPlannerStatistics(c).isEmpty());  // nothing moved since

    add(21, 12000);  // 11,980 changes: the commit checks, and 12,000 is over twice 20
    EXPECT_EQ(statistics(), (std::map<QString, long long>{{"Filled", 12000}}));

    {
        Transaction t = c.transaction();
        EXPECT_TRUE(KeepPlannerStatistics(c).isEmpty());  // never inside a transaction
        c.execute("DELETE FROM Filled");
        t.commit();  // 12,000 changes: checked, and the empty table keeps no statistics
    }
    EXPECT_TRUE(statistics().empty());
}

// An index whose rows all hold one key keeps no statistics: a search for
// another key still takes it, however large the table.
TEST_F(PlannerStatisticsOnSqlite, AnIndexOfOneKeyLeavesTheSearchForAnotherToTheIndex) {
    struct Case {
        const char* table;
        const char* reference;  // of row n (1 ... 500)
        bool statisticsKept;
    };
    const Case cases[] = {
        {"Unfilled", "0", false},                                  // "500 500 500": one key
        {"OneFilled", "CASE WHEN n = 500 THEN 7 ELSE 0 END", true},  // "500 500 250": two keys
        {"Referenced", "n", true},                                 // "500 500 1": the year alone is one key
    };
    for (const Case& k : cases) {
        const QString table = QString::fromLatin1(k.table);
        c.execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, Anno INTEGER, Rif INTEGER, Nota TEXT)").arg(table));
        c.execute(QStringLiteral("CREATE INDEX %1_Rif ON %1 (Anno, Rif)").arg(table));
        c.execute(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 500) "
                                 "INSERT INTO %1 (ID, Anno, Rif) SELECT n, 1, %2 FROM s")
                      .arg(table, QLatin1String(k.reference)));
    }
    KeepPlannerStatistics(c);
    for (const Case& k : cases) {
        const QString table = QString::fromLatin1(k.table);
        EXPECT_EQ(!c.query("SELECT 1 FROM sqlite_stat1 WHERE idx = ?", {Value(table + QStringLiteral("_Rif"))}).isEmpty(),
                  k.statisticsKept)
            << k.table;
        // The table's size is kept all the same.
        EXPECT_EQ(c.query("SELECT CAST(stat AS INTEGER) FROM sqlite_stat1 WHERE tbl = ?", {Value(table)}).value(0).toInt(),
                  500)
            << k.table;
    }
    // The search for a reference takes the index, on this connection too.
    QStringList plan;
    c.forEachRow("EXPLAIN QUERY PLAN SELECT Nota FROM Unfilled WHERE Anno = 1 AND Rif = 7", {}, [&](const RowView& r) {
        plan << r.value(3).toText();
        return true;
    });
    EXPECT_EQ(plan.join(QStringLiteral(" | ")).toStdString(), "SEARCH Unfilled USING INDEX Unfilled_Rif (Anno=? AND Rif=?)");
    // Nothing moved since: the next check analyses nothing.
    EXPECT_TRUE(KeepPlannerStatistics(c).isEmpty());
}

TEST_F(PlannerStatisticsOnSqlite, ALockHeldElsewhereLeavesTheCheckForLater) {
    add(1, 20);
    std::unique_ptr<Connection> other = db.openAnother();
    Transaction held = other->transaction();
    other->execute("INSERT INTO Empty (ID) VALUES (1)");
    EXPECT_TRUE(KeepPlannerStatistics(c).isEmpty());
    held.commit();
    EXPECT_EQ(KeepPlannerStatistics(c), (QStringList{QStringLiteral("Empty"), QStringLiteral("Filled")}));
}

}  // namespace
