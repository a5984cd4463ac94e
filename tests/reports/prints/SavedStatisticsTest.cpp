/*
 * Checks how the filters of a statistic are saved and found again. ComposeStatMemo and
 * ParseStatMemo turn the filter fields into lines of text and back, while the other functions keep
 * such a text in the database under a group, such as SXMG, and a number. The table side takes any
 * text as memo, so its tests store plain words. The last test saves from two threads to show that
 * numbers are not given twice.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "PrintsFixture.h"
#include "db/Recordset.h"
#include "prints/SavedStatistics.h"

namespace velmarp::reports::test {
namespace {

class SavedStatistics : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override { CreateCompany(database.connection()); }
    db::Connection& c() { return database.connection(); }
    velmarp::test::TestDatabase database{GetParam()};
};

TEST_P(SavedStatistics, MemoLinesAsWrittenByHand) {
    SavedStatFields f;
    f.dateFrom = QStringLiteral("01/01/2024");
    f.dateTo = QStringLiteral("31/12/2024");
    f.partyType = QStringLiteral("F");
    f.codeFrom = QStringLiteral("F1");
    f.codeTo = QStringLiteral("F9");
    f.serviceFrom = QStringLiteral("CONS");
    f.periodSplit = QStringLiteral("Per mese");
    f.agentTo = QStringLiteral("A1");
    f.zoneFrom = QStringLiteral("Z1");
    f.zoneTo = QStringLiteral("Z2");
    f.kind = 3;
    const QString memo = ComposeStatMemo(f);
    // Eight lines, with the parts of a line separated by tabs. An unset field keeps its place: a
    // service range without an end gives "CONS" and a tab, an agent range without a start gives a
    // tab and "A1". Reading depends on these positions.
    EXPECT_EQ(memo, QStringLiteral("01/01/2024\t31/12/2024\r\nF\tF1\tF9\r\nCONS\t\r\nPer mese\r\n\tA1\r\n0\r\nZ1\tZ2\r\n3\r\n"));
    const SavedStatFields back = ParseStatMemo(memo);
    EXPECT_EQ(back.codeTo, QStringLiteral("F9"));
    EXPECT_EQ(back.agentTo, QStringLiteral("A1"));
    EXPECT_EQ(back.zoneTo, QStringLiteral("Z2"));
    EXPECT_EQ(back.periodSplit, QStringLiteral("Per mese"));
    EXPECT_EQ(back.kind, 3);
    // Reading stops at the first empty line; a kind that is no number is left out.
    const SavedStatFields cut = ParseStatMemo(QStringLiteral("01/01/2024\t31/12/2024\r\n\r\nCONS\tDICH\r\n"));
    EXPECT_EQ(cut.dateTo, QStringLiteral("31/12/2024"));
    EXPECT_EQ(cut.serviceFrom, QString());
    // The fifth line is empty, so reading ends before the eighth, where the kind stands, and the
    // kind stays -1.
    EXPECT_EQ(ParseStatMemo(QStringLiteral("a\tb\r\nC\r\nx\r\nNessuna\r\n\r\n")).kind, -1);
    // Here all eight lines are reached, but "quattro" is not a number. Lines without a tab are
    // accepted as well.
    EXPECT_EQ(ParseStatMemo(QStringLiteral("a\r\nC\r\nx\r\nNessuna\r\nx\r\n0\r\nz\r\nquattro\r\n")).kind, -1);
}

TEST_P(SavedStatistics, SavedLoadedReplacedAndDeleted) {
    const QString memo = QStringLiteral("01/01/2024\t31/12/2024\r\n");
    EXPECT_EQ(SaveNewStatistic(c(), QStringLiteral("SXMG"), QStringLiteral("Prima"), memo, QStringLiteral("admin")), 1);
    EXPECT_EQ(SaveNewStatistic(c(), QStringLiteral("SXMG"), QStringLiteral("Seconda \"b\""), memo, QStringLiteral("admin")), 2);
    // Each group counts for itself, so SXPR starts at 1 although SXMG has already reached 2.
    EXPECT_EQ(SaveNewStatistic(c(), QStringLiteral("SXPR"), QStringLiteral("Provv"), memo, QStringLiteral("admin")), 1);
    // Codes of ten and more follow their numbers, not their text.
    for (int i = 3; i <= 10; ++i) SaveNewStatistic(c(), QStringLiteral("SXMG"), QStringLiteral("S%1").arg(i), memo, {});
    const std::vector<SavedStatistic> list = LoadSavedStatistics(c(), QStringLiteral("SXMG"));
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[1].name, QStringLiteral("Seconda \"b\""));
    // Sorted as text, 10 would stand right after 1 and the last code would be 9.
    EXPECT_EQ(list.back().code, 10);
    // The highest code must also be found by number: taking 9 as the highest would give 10 a
    // second time.
    EXPECT_EQ(SaveNewStatistic(c(), QStringLiteral("SXMG"), QStringLiteral("Undici"), memo, {}), 11);
    SaveStatistic(c(), QStringLiteral("SXMG"), 2, QStringLiteral("nuovo"), QStringLiteral("admin"));
    EXPECT_EQ(SavedStatMemo(c(), QStringLiteral("SXMG"), 2), QStringLiteral("nuovo"));
    DeleteSavedStatistic(c(), QStringLiteral("SXMG"), 2);
    // A deleted statistic gives no memo at all, which a caller can tell from an empty one.
    EXPECT_FALSE(SavedStatMemo(c(), QStringLiteral("SXMG"), 2));
    // Saving one deleted meanwhile adds it again under its code, without a name.
    SaveStatistic(c(), QStringLiteral("SXMG"), 2, QStringLiteral("ancora"), QStringLiteral("admin"));
    EXPECT_EQ(SavedStatMemo(c(), QStringLiteral("SXMG"), 2), QStringLiteral("ancora"));
    // Code 2 stands second again although it was added last, since the list follows the codes.
    EXPECT_EQ(LoadSavedStatistics(c(), QStringLiteral("SXMG"))[1].name, QString());
    EXPECT_EQ(LoadSavedStatistics(c(), QStringLiteral("SXPR")).size(), 1u);
}

TEST_P(SavedStatistics, TwoWorkstationsSavingAtOnceGetDistinctCodes) {
    // Each thread gets a connection of its own, as two workstations would have.
    std::unique_ptr<db::Connection> first = database.openAnother();
    std::unique_ptr<db::Connection> second = database.openAnother();
    // Each thread fills its own list, so no lock is needed; the lists are read only after both
    // threads have been joined.
    std::vector<int> codes1, codes2;
    auto save = [](db::Connection& c, std::vector<int>& codes) {
        for (int i = 0; i < 8; ++i)
            codes.push_back(SaveNewStatistic(c, QStringLiteral("SXMG"), QStringLiteral("S"), QStringLiteral("m"), {}));
    };
    std::thread a([&] { save(*first, codes1); });
    std::thread b([&] { save(*second, codes2); });
    a.join();
    b.join();
    std::vector<int> all = codes1;
    all.insert(all.end(), codes2.begin(), codes2.end());
    // How the two threads take turns is not known beforehand, so the codes are sorted before they
    // are compared.
    std::sort(all.begin(), all.end());
    std::vector<int> expected(16);
    std::iota(expected.begin(), expected.end(), 1);
    // Two threads with eight saves each must give exactly 1 to 16, with no code repeated, skipped
    // or lost.
    EXPECT_EQ(all, expected);
}

VELMARP_ON_BOTH_ENGINES(SavedStatistics);

}  // namespace
}  // namespace velmarp::reports::test
