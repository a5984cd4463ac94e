// The rows of the schedule view and of the reminders page: filters, order,
// days past the due date and overdue marks at a fixed clock, totals, and the
// per-workstation selection tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "collections/ScheduleFixture.h"
#include "core/Clock.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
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
    // The reminders page's rows as its grid reads them.
    QueryRows reminders(const ReminderFilter& filter) {
        const db::Dialect& d = db.connection().dialect();
        EXPECT_TRUE(ListDocumentsNotToRemind(db.context()));
        const QString workstation = db.context().workstation;
        return QueryRows(db.connection(), RemindersSelect(d, filter, Today(), workstation), kScheduleKeys,
                         RemindersReadOptions(d, filter, Today(), workstation));
    }
    // "code:document:gg:mark" of each row of the reminders page.
    std::vector<std::string> reminderMarks(const ReminderFilter& filter) {
        QueryRows rows = reminders(filter);
        std::vector<std::string> out;
        for (int r = 0; r < rows.displayCount(); ++r)
            out.push_back((field(rows, r, "CodAnag").toText() + QStringLiteral(":%1:%2:%3")
                                                                       .arg(field(rows, r, "docnumreg").toInt())
                                                                       .arg(field(rows, r, "ggscad").toInt())
                                                                       .arg(field(rows, r, "scaduta").toInt()))
                              .toStdString());
        return out;
    }
    QString select(const ScheduleFilter& filter) { return ScheduleSelect(db.connection().dialect(), filter, Today()); }
    // The page's rows as its grid reads them, a page at a time.
    QueryRows page(const ScheduleFilter& filter) {
        return QueryRows(db.connection(), select(filter), kScheduleKeys, ScheduleReadOptions());
    }
    static Value field(QueryRows& rows, int row, const char* name) {
        return rows.value(row, rows.fieldIndex(QString::fromLatin1(name)));
    }
    // The same "code:rata/rate:gg:mark" of the page's rows.
    std::vector<std::string> pageMarks(const ScheduleFilter& filter) {
        QueryRows rows = page(filter);
        std::vector<std::string> out;
        for (int r = 0; r < rows.displayCount(); ++r)
            out.push_back((field(rows, r, "CodAnag").toText() + QStringLiteral(":%1/%2:%3:%4")
                                                                       .arg(field(rows, r, "Rata").toInt())
                                                                       .arg(field(rows, r, "Rate").toInt())
                                                                       .arg(field(rows, r, "ggscad").toInt())
                                                                       .arg(field(rows, r, "scaduta").toInt()))
                              .toStdString());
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
    ScheduleFilter dueByTheLastDay;  // "31/12/9999", as an office types "every date"
    dueByTheLastDay.dueBy = QDate(9999, 12, 31);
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
        {"due by the calendar's last day",
         dueByTheLastDay,
         {"000002:1/1:156:-2", "000001:1/2:106:-2", "000002:1/1:75:-2", "000001:2/2:14:-1", "000002:1/1:0:0"}},
        {"suppliers", suppliers, {"F001:1/1:165:-2"}},
    };
    for (const Case& k : cases) EXPECT_EQ(pageMarks(k.filter), k.rows) << k.name;
}

TEST_P(ScheduleRows, RowColumnsAndTotalsInCompanyCurrency) {
    ScheduleFilter filter;
    filter.includeSettled = true;
    const ScheduleTotals totals = ScheduleTotalsOf(db.connection(), select(filter), QString());
    EXPECT_EQ(totals.totale, M("440"));
    EXPECT_EQ(totals.pagato, M("100"));
    EXPECT_EQ(totals.residuo, M("340"));  // the settled one owes nothing
    QueryRows rows = page(filter);
    EXPECT_EQ(field(rows, 3, "IDRata").toInt(), ids[3]);
    EXPECT_EQ(field(rows, 3, "Denominazione"), Value(QStringLiteral("Bianchi S.r.l.")));
    EXPECT_EQ(field(rows, 3, "documento"), Value(QStringLiteral("Fattura n. 3")));
    EXPECT_EQ(field(rows, 3, "residuo"), Value(M("50")));
    EXPECT_EQ(field(rows, 3, "totale"), Value(M("80")));
    EXPECT_EQ(field(rows, 3, "Stato"), Value(QStringLiteral("00")));
    EXPECT_EQ(field(rows, 3, "dtscad").toDateTime().date(), QDate(2026, 4, 1));
    EXPECT_EQ(field(rows, 1, "Stato"), Value(QStringLiteral("11;Rata saldata.")));
    EXPECT_EQ(field(rows, 1, "saldata"), Value(true));
    EXPECT_EQ(field(rows, 0, "sospesa"), Value(true));
    EXPECT_EQ(field(rows, 0, "saldata"), Value(false));

    // Under a condition on the statement's columns: the two open rows of client 000001.
    const QString rossi = QStringLiteral("q.CodAnag = ") + db.connection().dialect().textLiteral(QStringLiteral("000001")) +
                          QStringLiteral(" AND q.saldata = ") + db.connection().dialect().boolLiteral(false);
    const ScheduleTotals some = ScheduleTotalsOf(db.connection(), select(filter), rossi);
    EXPECT_EQ(some.totale, M("200"));
    EXPECT_EQ(some.residuo, M("200"));
    EXPECT_EQ(some.pagato, M("0"));
    // A grid's rows are summed as they are counted, under its condition too.
    EXPECT_EQ(ScheduleTotalsOf(rows).totale, M("440"));
    EXPECT_EQ(ScheduleTotalsOf(rows).residuo, M("340"));
    rows.setCondition(rossi);
    EXPECT_EQ(rows.displayCount(), 2);
    EXPECT_EQ(ScheduleTotalsOf(rows).totale, M("200"));
    EXPECT_EQ(ScheduleTotalsOf(rows).pagato, M("0"));
    EXPECT_EQ(ScheduleTotalsOf(rows).residuo, M("200"));
    ASSERT_TRUE(SaveSelection(db.context(), kSelectionTable, select(filter), rossi));
    EXPECT_EQ(SelectionOf(db.context(), kSelectionTable), (std::vector<long long>{ids[0], ids[1]}));
}

// The statement works the days out at the clock as the reminders page does,
// on every side of the 30-day mark, whatever the due date's time of day.
TEST_P(ScheduleRows, OverdueDaysInTheStatementAgreeWithTheProgram) {
    const QDate today = Today();
    struct Case {
        QDateTime due;
        bool settled;
    };
    const std::vector<Case> cases = {
        {QDateTime(today, QTime(0, 0)), false},           {QDateTime(today, QTime(23, 59)), false},
        {QDateTime(today.addDays(3), QTime(0, 0)), false}, {QDateTime(today.addDays(-1), QTime(18, 0)), false},
        {QDateTime(today.addDays(-30), QTime(9, 0)), false}, {QDateTime(today.addDays(-31), QTime(0, 0)), false},
        {QDateTime(today.addDays(-400), QTime(0, 0)), false}, {QDateTime(today.addDays(-90), QTime(0, 0)), true},
    };
    db.connection().execute(QStringLiteral("DELETE FROM ScadRighe"));
    for (size_t i = 0; i < cases.size(); ++i) {
        const long long id = db.add({static_cast<long long>(100 + i), 1, cases[i].due.date(), "10", "000001", "C", "0", cases[i].settled});
        db.connection().execute(QStringLiteral("UPDATE ScadRighe SET DataScad = ? WHERE IDRec = ?"),
                                {Value(cases[i].due), Value(id)});
    }
    ScheduleFilter filter;
    filter.includeSettled = true;
    QueryRows rows = page(filter);
    ASSERT_EQ(rows.displayCount(), int(cases.size()));
    for (int r = 0; r < rows.displayCount(); ++r) {
        const QDate due = field(rows, r, "dtscad").toDateTime().date();
        const bool settled = field(rows, r, "saldata").toBool();
        SCOPED_TRACE(due.toString(Qt::ISODate).toStdString());
        const int days = GiorniScaduti(due, settled, today);
        EXPECT_EQ(field(rows, r, "ggscad").toInt(), days);
        EXPECT_EQ(field(rows, r, "scaduta").toInt(), MarcaScaduta(days));
    }
}

// Rows sharing due dates and document dates, some without a document number,
// follow due date, document date, number (blank first), IDRata across pages.
TEST_P(ScheduleRows, PagesFollowTheDefaultOrderWithoutGapsOrRepeats) {
    db.connection().execute(QStringLiteral("DELETE FROM ScadRighe"));
    db::Transaction t = db.connection().transaction();
    for (int n = 1; n <= 150; ++n)
        for (int rata = 1; rata <= 3; ++rata) db.add({100 + n, rata, QDate(2026, 5, 1 + (n + rata) % 4), "10"});
    db.connection().execute(QStringLiteral("UPDATE Scadenze SET NumDoc = NULL WHERE Numero % 7 = 0"));
    db.connection().execute(QStringLiteral("UPDATE Scadenze SET DataDoc = ? WHERE Numero % 3 = 0"),
                            {Value(QDate(2026, 1, 5))});
    t.commit();
    struct Key {
        qint64 due, docDate;  // julian days
        long long docNr;      // -1 for none
        long long id;
        auto operator<=>(const Key&) const = default;
    };
    std::vector<Key> expected;
    db.connection().forEachRow(
        QStringLiteral("SELECT r.DataScad, s.DataDoc, s.NumDoc, r.IDRec FROM ScadRighe r INNER JOIN Scadenze s ON "
                       "s.Esercizio = r.Esercizio AND s.Numero = r.Numero"),
        {}, [&](const db::RowView& r) {
            expected.push_back({r.value(0).toDateTime().date().toJulianDay(), r.value(1).toDateTime().date().toJulianDay(),
                                r.isNull(2) ? -1 : r.value(2).toInt(), r.value(3).toInt()});
            return true;
        });
    std::sort(expected.begin(), expected.end());
    ScheduleFilter filter;
    QueryRows rows = page(filter);
    ASSERT_EQ(rows.displayCount(), int(expected.size()));
    for (int r = 0; r < rows.displayCount(); ++r)
        ASSERT_EQ(field(rows, r, "IDRata").toInt(), expected[size_t(r)].id) << "row " << r;
    EXPECT_EQ(rows.pagesRead(), 3);
}

TEST_P(ScheduleRows, RemindersTakeOverdueClientInstalmentsBeyondTheDays) {
    struct Case {
        std::optional<long long> days;
        const char* client;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {10000000, "", {}},  // further back than the calendar goes: none is that late
        {60, "", {"000002:5:156:-2", "000001:1:106:-2", "000002:3:75:-2"}},
        {75, "", {"000002:5:156:-2", "000001:1:106:-2"}},
        {std::nullopt, "", {"000002:5:156:-2", "000001:1:106:-2", "000002:3:75:-2", "000001:1:14:-1"}},
        {0, "000001", {"000001:1:106:-2", "000001:1:14:-1"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(reminderMarks({k.days, QString::fromLatin1(k.client), std::nullopt}), k.rows)
            << k.days.value_or(-1) << k.client;
    QueryRows rows = reminders({60, QString(), std::nullopt});
    EXPECT_FALSE(field(rows, 0, "selected").toBool());  // suspended
    EXPECT_TRUE(field(rows, 1, "selected").toBool());
    EXPECT_EQ(field(rows, 1, "email").toText(), QStringLiteral("rossi@example.test"));
    EXPECT_TRUE(field(rows, 0, "email").toText().isEmpty());
    EXPECT_TRUE(field(rows, 0, "sollecito").isNull());  // none sent yet: blank
    for (const bool all : {true, false}) {
        QueryRows alike = reminders({60, QString(), all});
        for (int r = 0; r < alike.displayCount(); ++r) EXPECT_EQ(field(alike, r, "selected").toBool(), all) << r;
    }
}

// What each document leaves open with its credit notes, and the instalments
// the reminders page lists, on documents worked out by hand (client 000001,
// every instalment overdue at 15 June 2026):
//   10 invoice: 100 paid whole (not marked settled) + 100 open    open 0 + 100 = 100
//   11 invoice: 200 of which 50 paid                              open 150
//   12 invoice: 300 of which 100 paid, credited by note 13 (-300) open 200 - 300 = -100, in credit
//   14 invoice: 400 open, credited in part by note 15 (-100)      open 400 - 100 = 300
//   16 invoice: 250 open, credited whole by note 17 (-250)        open 250 - 250 = 0
//   18 invoice: 100 of which 150 paid + 50 open                   open -50 + 50 = 0, settled
//   20 invoice: 100 of which 99,996 paid (a payment converted)    open 0,004
// A credit note leaves open what it and the invoice it credits leave: 13 -100,
// 15 300, 17 0. Reminded: 14 (400), 11 (150 of 200), 10's second instalment
// (100); not 10's first (nothing to pay), 12 (in credit), 16 and 18 (nothing
// open), 20 (less than half a cent to pay), nor any credit note (nothing
// owed). The page lists the same rows as the stored query.
TEST_P(ScheduleRows, TheRemindersListWhatDocumentsLeaveOpenWithTheirCreditNotes) {
    db::Connection& c = db.connection();
    c.execute(QStringLiteral("DELETE FROM ScadRighe"));
    c.execute(QStringLiteral("DELETE FROM Scadenze"));
    const auto header = [&](long long numero, const char* type) {
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, TipoControparte, "
                                 "Contropartita, Stato) VALUES (1, ?, ?, ?, 'C', '000001', 0)"),
                  {Value(numero), Value(QString::fromLatin1(type)), Value(numero)});
    };
    const auto credit = [&](long long note, long long invoice, const char* amount, const QDate& due) {
        header(note, "NC");
        c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, RifEsercizio, RifNumero, "
                                 "RifNumRiga) VALUES (1, ?, 1, 1, ?, 1)"),
                  {Value(note), Value(invoice)});
        db.add({note, 1, due, amount});
    };
    for (long long invoice : {10, 11, 12, 14, 16, 18, 20}) header(invoice, "FATT");
    db.add({10, 1, QDate(2026, 3, 1), "100", "000001", "C", "100"});
    const long long open10 = db.add({10, 2, QDate(2026, 4, 1), "100"});
    const long long partly = db.add({11, 1, QDate(2026, 3, 10), "200", "000001", "C", "50"});
    db.add({12, 1, QDate(2026, 2, 1), "300", "000001", "C", "100"});
    credit(13, 12, "-300", QDate(2026, 2, 15));
    const long long credited = db.add({14, 1, QDate(2026, 2, 20), "400"});
    credit(15, 14, "-100", QDate(2026, 3, 15));
    db.add({16, 1, QDate(2026, 2, 25), "250"});
    credit(17, 16, "-250", QDate(2026, 3, 20));
    db.add({18, 1, QDate(2026, 1, 15), "100", "000001", "C", "150"});
    db.add({18, 2, QDate(2026, 5, 1), "50"});
    db.add({20, 1, QDate(2026, 4, 10), "100", "000001", "C", "99.996"});

    std::map<long long, Money> open;
    c.forEachRow(QStringLiteral("SELECT NumReg, Aperto FROM _Scad_DocAperti WHERE Esercizio = 1"), {},
                 [&](const db::RowView& r) {
                     open[r.value(0).toInt()] = db::MoneyOf(r.value(1));
                     return true;
                 });
    const std::map<long long, Money> expectedOpen{{10, M("100")},  {11, M("150")}, {12, M("-100")},
                                                  {13, M("-100")}, {14, M("300")}, {15, M("300")},
                                                  {16, M("0")},    {17, M("0")},   {18, M("0")},
                                                  {20, M("0.004")}};
    EXPECT_EQ(open, expectedOpen);

    std::vector<std::string> listed;
    c.forEachRow(QStringLiteral("SELECT IDRata, totale, pagato, residuo FROM _Scad_Solleciti ORDER BY dtscad"), {},
                 [&](const db::RowView& r) {
                     listed.push_back(std::to_string(r.value(0).toInt()) + ' ' +
                                      db::MoneyOf(r.value(1)).toItalian(2).toStdString() + ' ' +
                                      db::MoneyOf(r.value(2)).toItalian(2).toStdString() + ' ' +
                                      db::MoneyOf(r.value(3)).toItalian(2).toStdString());
                     return true;
                 });
    const auto row = [](long long id, const char* amounts) { return std::to_string(id) + ' ' + amounts; };
    EXPECT_EQ(listed, (std::vector<std::string>{row(credited, "400,00 0,00 400,00"), row(partly, "200,00 50,00 150,00"),
                                                row(open10, "100,00 0,00 100,00")}));

    QueryRows page = reminders({std::nullopt, QString(), std::nullopt});
    std::vector<long long> shown;
    for (int r = 0; r < page.displayCount(); ++r) shown.push_back(field(page, r, "IDRata").toInt());
    EXPECT_EQ(shown, (std::vector<long long>{credited, partly, open10}));
}

// The ticks the user sets are kept by instalment, whatever pages are read
// again or in another order, and every ticked row is taken, pages never read
// included: 450 open instalments, every fourth suspended.
TEST_P(ScheduleRows, TicksStayWithTheirInstalmentsAcrossPagesAndOrders) {
    db::Connection& c = db.connection();
    c.execute(QStringLiteral("DELETE FROM ScadRighe"));
    std::vector<long long> made;
    {
        db::Transaction t = c.transaction();
        for (int n = 0; n < 450; ++n)
            made.push_back(db.add({100 + n, 1, QDate(2026, 1, 1).addDays(n % 90), "10", "000001", "C", "0", false,
                                   n % 4 == 0}));
        t.commit();
    }
    QueryRows rows = reminders({std::nullopt, QString(), std::nullopt});
    ASSERT_EQ(rows.displayCount(), 450);
    const int tick = rows.fieldIndex(QStringLiteral("selected"));
    const int id = rows.fieldIndex(QStringLiteral("IDRata"));
    // Due 1 January: n = 0, 90, 180, 270, 360 in document order. Row 0 (n = 0,
    // suspended) ticked on; row 3 (n = 270, not suspended) off.
    const long long on = rows.value(0, id).toInt();
    const long long off = rows.value(3, id).toInt();
    EXPECT_EQ(on, made[0]);
    EXPECT_EQ(off, made[270]);
    ASSERT_TRUE(rows.setValue(0, tick, Value(true)));
    ASSERT_TRUE(rows.setValue(3, tick, Value(false)));
    EXPECT_EQ(rows.pagesRead(), 1);
    // Another order reads the pages again: the ticks stay on their rows.
    rows.setOrder(QStringLiteral("IDRata"), true);
    EXPECT_EQ(rows.value(449, id).toInt(), made[0]);
    EXPECT_TRUE(rows.value(449, tick).toBool());
    EXPECT_EQ(rows.value(449 - 270, id).toInt(), made[270]);
    EXPECT_FALSE(rows.value(449 - 270, tick).toBool());
    rows.setOrder(QString(), false);
    EXPECT_TRUE(rows.value(0, tick).toBool());
    // 450 rows, 113 suspended (0, 4, ... 448): 337 ticked as read, made[0] in and made[270] out: 337.
    const std::vector<long long> ticked = TickedInstalments(c, rows);
    EXPECT_EQ(ticked.size(), 337u);
    EXPECT_EQ(ticked.front(), made[0]);
    EXPECT_EQ(std::count(ticked.begin(), ticked.end(), made[270]), 0);
    EXPECT_EQ(std::count(ticked.begin(), ticked.end(), made[4]), 0);  // suspended, left as read
    EXPECT_EQ(std::count(ticked.begin(), ticked.end(), made[449]), 1);
    EXPECT_EQ(rows.pagesRead(), 1);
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
