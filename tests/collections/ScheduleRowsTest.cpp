// The rows of the schedule view and of the reminders page: filters, days past
// the due date and overdue marks at a fixed clock, totals, and the
// per-workstation selection tables.

#include <gtest/gtest.h>

#include "collections/ScheduleFixture.h"
#include "db/Connection.h"
#include "schedule/ScheduleRows.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::collections {
namespace {

using test::M;

class ScheduleRows : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        // Today is 15 June 2026.
        ids.push_back(db.add({1, 1, QDate(2026, 3, 1), "100"}));                       // 106 days late
        ids.push_back(db.add({1, 2, QDate(2026, 6, 1), "100"}));                       // 14 days late
        ids.push_back(db.add({2, 1, QDate(2026, 6, 15), "50", "000002"}));             // due today
        ids.push_back(db.add({3, 1, QDate(2026, 4, 1), "80", "000002", "C", "30"}));   // partly paid, 75 days
        ids.push_back(db.add({4, 1, QDate(2026, 2, 1), "70", "000001", "C", "70", true}));  // settled
        ids.push_back(db.add({5, 1, QDate(2026, 1, 10), "40", "000002", "C", "0", false, true}));  // suspended
        ids.push_back(db.add({6, 1, QDate(2026, 1, 1), "999", "F001", "F"}));          // supplier
    }
    // "id:gg:mark" of each row.
    static std::vector<std::string> marks(const std::vector<ScheduleRow>& rows) {
        std::vector<std::string> out;
        for (const ScheduleRow& r : rows)
            out.push_back(r.CodAnag.toStdString() + ':' + std::to_string(r.Rata) + '/' + std::to_string(r.Rate) + ':' +
                          std::to_string(r.ggscad) + ':' + std::to_string(r.scaduta));
        return out;
    }

    test::ScheduleDatabase db{GetParam()};
    std::vector<long long> ids;
};

TEST_P(ScheduleRows, FiltersOrderAndOverdueMarksAtTheClock) {
    struct Case {
        const char* name;
        ScheduleFilter filter;
        std::vector<std::string> rows;
    };
    ScheduleFilter all;
    ScheduleFilter settledToo;
    settledToo.includeSettled = true;
    ScheduleFilter oneClient;
    oneClient.codice = QStringLiteral("000002");
    ScheduleFilter dueBy;
    dueBy.dueBy = QDate(2026, 6, 1);
    ScheduleFilter suppliers;
    suppliers.tipoAnag = QStringLiteral("f");
    const std::vector<Case> cases = {
        {"open", all, {"000002:1/1:156:-2", "000001:1/2:106:-2", "000002:1/1:75:-2", "000001:2/2:14:-1", "000002:1/1:0:0"}},
        {"settled too",
         settledToo,
         {"000002:1/1:156:-2", "000001:1/1:0:0", "000001:1/2:106:-2", "000002:1/1:75:-2", "000001:2/2:14:-1",
          "000002:1/1:0:0"}},
        {"one client", oneClient, {"000002:1/1:156:-2", "000002:1/1:75:-2", "000002:1/1:0:0"}},
        {"due by 1 June", dueBy, {"000002:1/1:156:-2", "000001:1/2:106:-2", "000002:1/1:75:-2", "000001:2/2:14:-1"}},
        {"suppliers", suppliers, {"F001:1/1:165:-2"}},
    };
    for (const Case& k : cases) EXPECT_EQ(marks(LoadSchedule(db.connection(), k.filter)), k.rows) << k.name;
}

TEST_P(ScheduleRows, RowColumnsAndTotalsInCompanyCurrency) {
    ScheduleFilter filter;
    filter.includeSettled = true;
    const std::vector<ScheduleRow> rows = LoadSchedule(db.connection(), filter);
    ScheduleTotals totals;
    for (const ScheduleRow& r : rows) totals.add(r);
    EXPECT_EQ(totals.totale, M("440"));
    EXPECT_EQ(totals.pagato, M("100"));
    EXPECT_EQ(totals.residuo, M("340"));  // the settled one owes nothing
    const ScheduleRow& partly = rows.at(3);
    EXPECT_EQ(partly.IDRata, ids[3]);
    EXPECT_EQ(partly.Denominazione, QStringLiteral("Bianchi S.r.l."));
    EXPECT_EQ(partly.documento, QStringLiteral("Fattura n. 3"));
    EXPECT_EQ(partly.residuo, M("50"));
    EXPECT_EQ(partly.Stato, QStringLiteral("00"));
    EXPECT_EQ(rows.at(1).Stato, QStringLiteral("11;Rata saldata."));
    EXPECT_TRUE(rows.at(1).saldata);
    EXPECT_TRUE(rows.at(0).sospesa);
}

TEST_P(ScheduleRows, RemindersTakeOverdueClientInstalmentsBeyondTheDays) {
    struct Case {
        std::optional<int> days;
        const char* client;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {60, "", {"000002:1/1:156:-2", "000001:1/2:106:-2", "000002:1/1:75:-2"}},
        {75, "", {"000002:1/1:156:-2", "000001:1/2:106:-2"}},
        {std::nullopt, "", {"000002:1/1:156:-2", "000001:1/2:106:-2", "000002:1/1:75:-2", "000001:2/2:14:-1"}},
        {0, "000001", {"000001:1/2:106:-2", "000001:2/2:14:-1"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(marks(ScadSolleciti(db.connection(), k.days, QString::fromLatin1(k.client))), k.rows)
            << k.days.value_or(-1) << k.client;
    const std::vector<ScheduleRow> rows = ScadSolleciti(db.connection(), 60, QString());
    EXPECT_FALSE(rows[0].selected);  // suspended
    EXPECT_TRUE(rows[1].selected);
    EXPECT_EQ(rows[1].email, QStringLiteral("rossi@example.test"));
    EXPECT_TRUE(rows[0].email.isEmpty());
}

TEST_P(ScheduleRows, SelectionsOfTwoWorkstationsStayApart) {
    documents::DocumentContext other{db.connection(), QStringLiteral("anna"), QStringLiteral("PC2")};
    ASSERT_TRUE(SaveSelection(db.context(), kSelectionTable, {ids[0], ids[1]}));
    ASSERT_TRUE(SaveSelection(other, kSelectionTable, {ids[2]}));
    ASSERT_TRUE(SaveSelection(db.context(), kSelectionTable, {ids[3]}));
    ASSERT_TRUE(SaveSelection(db.context(), kReminderSelectionTable, {ids[4]}));
    EXPECT_EQ(SelectionOf(db.context(), kSelectionTable), std::vector<long long>{ids[3]});
    EXPECT_EQ(SelectionOf(other, kSelectionTable), std::vector<long long>{ids[2]});
    EXPECT_EQ(SelectionOf(db.context(), kReminderSelectionTable), std::vector<long long>{ids[4]});
}

TEST(OverdueDays, FromTheDueDateAndTheSettledFlag) {
    const QDate today(2026, 6, 15);
    struct Case {
        QDate due;
        bool settled;
        int days, mark;
    };
    const std::vector<Case> cases = {
        {QDate(2026, 6, 15), false, 0, 0}, {QDate(2026, 6, 20), false, 0, 0}, {QDate(2026, 6, 14), false, 1, -1},
        {QDate(2026, 5, 16), false, 30, -1}, {QDate(2026, 5, 15), false, 31, -2}, {QDate(2026, 1, 1), true, 0, 0},
        {QDate(), false, 0, 0},
    };
    for (const Case& k : cases) {
        const int days = GiorniScaduti(k.due, k.settled, today);
        EXPECT_EQ(days, k.days) << k.due.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(MarcaScaduta(days), k.mark) << k.due.toString(Qt::ISODate).toStdString();
    }
}

VELMARP_ON_BOTH_ENGINES(ScheduleRows);

}  // namespace
}  // namespace velmarp::collections
