// Recurrence dates and choices, and the pass that makes the next occurrence
// of billed recurring services, on both engines.

#include <gtest/gtest.h>

#include <thread>

#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "records/Recurrence.h"
#include "records/RecurrencePass.h"
#include "services/ServicesDatabase.h"

namespace velmarp::services {
namespace {

// Passed to each pass as the user at work; the chain test expects it in the User column of the new
// row, in place of what the source row held.
const QString kUser = QStringLiteral("marco");

// One step of AdvanceDate: count intervals of the given code from one day to the expected one. The
// time of day is left out because the test uses 9:30 for both.
struct DateCase {
    QDate from;
    const char* code;
    int count;
    QDate expected;
};

TEST(RecurrenceDates, EachIntervalMonthEndsIncluded) {
    // Month steps keep the day where they can and otherwise stop at the month's last day: 31
    // January plus one month is 28 February, and a quarter after 30 November 2026 is 28 February
    // 2027. Upper and lower case codes mean the same.
    const DateCase cases[] = {
        {{2026, 1, 31}, "m", 1, {2026, 2, 28}},   // month end → shorter month
        {{2024, 1, 31}, "m", 1, {2024, 2, 29}},   // leap year
        {{2026, 2, 28}, "m", 1, {2026, 3, 28}},   // from the previous occurrence, not the first
        {{2026, 1, 31}, "M", 2, {2026, 3, 31}},
        {{2026, 1, 31}, "q", 1, {2026, 4, 30}},
        {{2026, 11, 30}, "q", 1, {2027, 2, 28}},
        {{2026, 1, 31}, "m", 4, {2026, 5, 31}},   // "Quadrimestrale"
        {{2026, 8, 31}, "m", 6, {2027, 2, 28}},
        {{2024, 2, 29}, "yyyy", 1, {2025, 2, 28}},
        {{2026, 12, 29}, "d", 5, {2027, 1, 3}},
        {{2026, 12, 29}, "", 1, {2026, 12, 30}},  // empty code is days
        {{2026, 12, 28}, "ww", 2, {2027, 1, 11}},
    };
    for (const DateCase& k : cases) {
        const auto unit = ParseIntervalCode(QString::fromLatin1(k.code));
        // Must stop the test on failure, since the optional is dereferenced on the next line.
        ASSERT_TRUE(unit) << k.code;
        // The time goes in as 9:30 and must come out unchanged, whatever the interval.
        const QDateTime next = AdvanceDate(LocalDateTime(k.from, QTime(9, 30)), *unit, k.count);
        EXPECT_EQ(next, LocalDateTime(k.expected, QTime(9, 30))) << k.from.toString(Qt::ISODate).toStdString() << " "
                                                                 << k.code << k.count;
    }
    // An unknown code gives an empty result and no fallback to days; only the empty code means
    // days.
    EXPECT_FALSE(ParseIntervalCode(QStringLiteral("x")));
    EXPECT_FALSE(ParseIntervalCode(QStringLiteral("h")));
}

TEST(RecurrenceChoicesMapping, StoredPairsShowTheirChoiceOrKeepAsStored) {
    // Several stored pairs may share one caption: "m" 3 and "q" 1 are both quarterly, "m" 12 and
    // "yyyy" 1 both yearly, and number 0 means a single occurrence whatever the unit. Pairs with
    // no matching choice, such as "m" 5, must not be rounded to a near one.
    struct PairCase {
        const char* code;
        int number;
        const char* caption;  // nullptr: kept as stored
    } cases[] = {
        {"d", 0, "Unica"},          {"", 0, "Unica"},           {"m", 0, "Unica"},
        {"d", 1, "Giornaliera"},    {"WW", 2, "Ogni 2 settimane"}, {"m", 3, "Trimestrale"},
        {"q", 1, "Trimestrale"},    {"m", 4, "Quadrimestrale"},  {"q", 2, "Semestrale"},
        {"yyyy", 1, "Annuale"},     {"m", 12, "Annuale"},        {"m", 5, nullptr},
        {"x", 1, nullptr},          {"d", 3, nullptr},           {"yyyy", 2, nullptr},
    };
    for (const PairCase& k : cases) {
        const int choice = RecurrenceChoiceOf(QString::fromLatin1(k.code), k.number);
        if (!k.caption) {
            EXPECT_EQ(choice, KeepAsStored) << k.code << k.number;
            continue;
        }
        // Needed before the cast below: a negative value turned into size_t would index far
        // outside the list.
        ASSERT_GE(choice, 0) << k.code << k.number;
        EXPECT_EQ(RecurrenceChoices()[size_t(choice)].caption, QString::fromUtf8(k.caption)) << k.code << k.number;
    }
    // Every choice stores the pair it shows again; "Quadrimestrale" is four months.
    for (size_t i = 0; i < RecurrenceChoices().size(); ++i)
        EXPECT_EQ(RecurrenceChoiceOf(RecurrenceChoices()[i].code, RecurrenceChoices()[i].number), int(i));
    // Pins the position as well as the content: the four-month choice is entry 7.
    EXPECT_EQ(RecurrenceChoices()[7].code, QStringLiteral("m"));
    EXPECT_EQ(RecurrenceChoices()[7].number, 4);
}

// Fixture for the pass over table Servizi. Tests insert rows, run the pass and follow IDChild from
// a service to its next occurrence.
class RecurrencePass : public ::testing::TestWithParam<db::Engine> {
protected:
    test::ServicesDatabase db{GetParam()};

    db::Recordset row(long long id) {
        return db.connection().query(QStringLiteral("SELECT * FROM Servizi WHERE ID = ?"), {Value(id)});
    }
    // 0 means no next occurrence has been made, the row's own ID means the recurrence has ended,
    // and another value is the ID of the next occurrence.
    long long childOf(long long id) { return row(id).integer(QStringLiteral("IDChild")); }
    // Sets state 10, the one the pass looks for, with a document reference that is not zero, so
    // that a reference wrongly copied to the next occurrence would be noticed.
    void bill(long long id) {
        db.connection().execute(
            QStringLiteral("UPDATE Servizi SET Stato = 10, RifEsercizio = 1, RifNumero = 7, RifNumRiga = 2 WHERE ID = ?"),
            {Value(id)});
    }
    // Builds the row without inserting it, already in state 10. A test that needs another state or
    // interval changes it before addService.
    test::ServiceRow monthly(QDate data, QDate dtFine) {
        test::ServiceRow r;
        r.data = data;
        r.dtFine = dtFine;
        r.ricorrenzaTipo = QStringLiteral("m");
        r.ricorrenzaNumero = 1;
        r.stato = 10;
        return r;
    }
};

TEST_P(RecurrencePass, ChainOfMonthlyOccurrencesFromTheLastOne) {
    test::ServiceRow first = monthly({2026, 1, 31}, {2026, 12, 31});
    // Suspended on purpose: the new occurrence must start with the flag off.
    first.sospeso = true;
    const long long id = db.addService(first);
    bill(id);
    // A charge of January a periodic registration wrote, then made recurring.
    db.connection().execute(QStringLiteral("UPDATE Servizi SET Time = ?, Mode = 1, PeriodoDal = ?, PeriodoAl = ? "
                                           "WHERE ID = ?"),
                            {Value(LocalDateTime(QDate(2026, 1, 31), QTime(8, 0))), Value(QDate(2026, 1, 1)),
                             Value(QDate(2026, 1, 31)), Value(id)});

    // The new occurrence is stamped as added by the user opening the company, now.
    FixedClock clock(LocalDateTime(QDate(2026, 3, 2), QTime(10, 15)));
    // The clock is a local object installed by pointer, so it is removed right after the pass,
    // before an assertion could leave the test with the pointer still set.
    SetClock(&clock);
    RecurrencePassReport report = GenerazioneServiziRicorrenti(db.connection(), kUser);
    SetClock(nullptr);
    EXPECT_EQ(report.created, 1);
    const long long second = childOf(id);
    ASSERT_NE(second, 0);
    // A child equal to the row itself would mean that the recurrence had ended, so both values
    // have to be ruled out before reading the new row.
    ASSERT_NE(second, id);
    const db::Recordset s = row(second);
    EXPECT_EQ(s.dateTime(QStringLiteral("Data")).date(), QDate(2026, 2, 28));
    EXPECT_EQ(s.integer(QStringLiteral("Stato")), 0);
    EXPECT_FALSE(s.boolean(QStringLiteral("Sospeso")));
    EXPECT_EQ(s.integer(QStringLiteral("RifNumero")), 0);
    EXPECT_EQ(s.integer(QStringLiteral("RifEsercizio")), 0);
    EXPECT_EQ(s.integer(QStringLiteral("IDChild")), 0);
    EXPECT_EQ(s.integer(QStringLiteral("IDParent")), id);
    EXPECT_EQ(s.text(QStringLiteral("Des")), QStringLiteral("Consulenza"));
    EXPECT_EQ(s.text(QStringLiteral("Note")), QStringLiteral("nota"));
    EXPECT_EQ(s.text(QStringLiteral("User")), kUser);
    EXPECT_EQ(s.dateTime(QStringLiteral("Time")), clock.now());
    // The source row was given Mode 1 and an old Time above, so 2 and the fixed clock's time can
    // only come from a fresh stamp.
    EXPECT_EQ(s.integer(QStringLiteral("Mode")), 2);
    EXPECT_EQ(s.decimal(QStringLiteral("Prz")), test::D("100"));
    EXPECT_EQ(s.dateTime(QStringLiteral("DtFine")).date(), QDate(2026, 12, 31));
    EXPECT_TRUE(s.value(QStringLiteral("PeriodoDal")).isNull());  // the copy charges no period
    EXPECT_TRUE(s.value(QStringLiteral("PeriodoAl")).isNull());

    // Nothing more until the new occurrence is billed; a re-billed row gives no second child.
    EXPECT_EQ(GenerazioneServiziRicorrenti(db.connection(), kUser).created, 0);
    // Reopening and billing the first row again leaves its IDChild in place, and that link is what
    // stops a second child.
    db.connection().execute(QStringLiteral("UPDATE Servizi SET Stato = 0 WHERE ID = ?"), {Value(id)});
    bill(id);
    bill(second);
    report = GenerazioneServiziRicorrenti(db.connection(), kUser);
    EXPECT_EQ(report.created, 1);
    // Counted from 28 February, the date of the second occurrence, and not from the original 31
    // January: the result is 28 March.
    EXPECT_EQ(row(childOf(second)).dateTime(QStringLiteral("Data")).date(), QDate(2026, 3, 28));
    EXPECT_EQ(childOf(id), second);
    // The original and two occurrences, so neither the idle pass nor the re-billing added a row.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi")), 3);
    EXPECT_TRUE(report.message().isEmpty());
}

TEST_P(RecurrencePass, EndDatesStatesAndIntervals) {
    struct Case {
        const char* name;
        test::ServiceRow row;
        QDate expectedNext;   // invalid: no new row
        bool endsAtItself;    // IDChild = own ID
    };
    // Starts from a monthly row and replaces interval and state; the state defaults to 10, so a
    // case has to ask for an unbilled row.
    auto with = [this](QDate data, QDate dtFine, const char* code, int n, int stato = 10) {
        test::ServiceRow r = monthly(data, dtFine);
        r.ricorrenzaTipo = QString::fromLatin1(code);
        r.ricorrenzaNumero = n;
        r.stato = stato;
        return r;
    };
    // The end date itself still counts: 30 November plus a month is 30 December and gets a row.
    // From 1 December the next date is 1 January 2027, past 20 December, so the row is closed by
    // pointing to itself. A row already on its end date is not touched at all.
    std::vector<Case> cases = {
        {"NextIsTheEndDate", with({2026, 11, 30}, {2026, 12, 30}, "m", 1), {2026, 12, 30}, false},
        {"NextAfterTheEndDate", with({2026, 12, 1}, {2026, 12, 20}, "m", 1), {}, true},
        {"NoEndDate", with({2026, 3, 1}, {}, "m", 1), {}, false},
        {"OnTheEndDate", with({2026, 12, 31}, {2026, 12, 31}, "m", 1), {}, false},
        {"NotBilled", with({2026, 3, 1}, {2026, 12, 31}, "m", 1, 0), {}, false},
        {"NotRecurring", with({2026, 3, 1}, {2026, 12, 31}, "d", 0), {}, false},
        {"Quadrimestrale", with({2026, 1, 31}, {2026, 12, 31}, "m", 4), {2026, 5, 31}, false},
        {"StoredQuarter", with({2026, 1, 31}, {2026, 12, 31}, "Q", 1), {2026, 4, 30}, false},
        {"Weekly", with({2026, 12, 28}, {2027, 1, 4}, "ww", 1), {2027, 1, 4}, false},
        {"Yearly", with({2024, 2, 29}, {2026, 12, 31}, "yyyy", 1), {2025, 2, 28}, false},
    };
    test::ServiceRow handled = with({2026, 3, 1}, {2026, 12, 31}, "m", 1);
    // No service needs to have this ID: a value other than 0 is enough to mark the row as handled,
    // and it must still be 999 after the pass.
    handled.idChild = 999;
    cases.push_back({"AlreadyHandled", handled, {}, false});
    std::vector<long long> ids;
    // Inserted in the order of cases, so ids[i] belongs to cases[i] in the loop below.
    for (const Case& k : cases) ids.push_back(db.addService(k.row));
    const long long before = db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi"));

    GenerazioneServiziRicorrenti(db.connection(), kUser);

    int created = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        const long long child = childOf(ids[i]);
        if (k.expectedNext.isValid()) {
            ++created;
            ASSERT_NE(child, 0) << k.name;
            EXPECT_EQ(row(child).dateTime(QStringLiteral("Data")).date(), k.expectedNext) << k.name;
        } else if (k.endsAtItself) {
            EXPECT_EQ(child, ids[i]) << k.name;
        } else {
            // Skipped rows keep the IDChild they were inserted with, whether that is 999 or the
            // default.
            EXPECT_EQ(child, k.row.idChild) << k.name;
        }
    }
    // Also catches rows created without a link from their source, which the loop above would not
    // see.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi")), before + created);
}

TEST_P(RecurrencePass, UnknownIntervalIsSkippedAndReported) {
    // Differs from the good row below only in its interval code, "h", which ParseIntervalCode does
    // not accept.
    const long long odd = db.addService([&] {
        test::ServiceRow r = monthly({2026, 1, 10}, {2026, 12, 31});
        r.ricorrenzaTipo = QStringLiteral("h");
        return r;
    }());
    const long long good = db.addService(monthly({2026, 1, 10}, {2026, 12, 31}));
    const RecurrencePassReport report = GenerazioneServiziRicorrenti(db.connection(), kUser);
    EXPECT_EQ(report.unknownInterval, std::vector<long long>{odd});
    EXPECT_EQ(report.created, 1);
    // Left at 0 and not closed with its own ID, so the row does not look as if its recurrence had
    // ended.
    EXPECT_EQ(childOf(odd), 0);
    EXPECT_NE(childOf(good), 0);
    EXPECT_TRUE(report.message().contains(QString::number(odd)));
}

TEST_P(RecurrencePass, TwoWorkstationsTogetherMakeEachOccurrenceOnce) {
    std::vector<long long> ids;
    // Forty billed services dated 1 January to 9 February 2026. Their next dates all fall before
    // the end of the year, so each calls for one new row.
    for (int i = 0; i < 40; ++i) ids.push_back(db.addService(monthly(QDate(2026, 1, 1).addDays(i), {2026, 12, 31})));
    auto pass = [this](RecurrencePassReport* report) {
        // Each thread opens its own connection, as a separate workstation would, and writes only
        // to the report it was given. The reports are read after both joins.
        auto other = db.openAnother();
        *report = GenerazioneServiziRicorrenti(*other, kUser);
    };
    RecurrencePassReport a, b;
    std::thread first(pass, &a), second(pass, &b);
    first.join();
    second.join();
    // How the 40 are shared between the two passes depends on timing, so only the sum is checked;
    // the errors are printed if it is wrong.
    EXPECT_EQ(a.created + b.created, 40) << a.errors.join("\n").toStdString() << b.errors.join("\n").toStdString();
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi")), 80);
    // The new rows are in state 0, so this counts just the original candidates that were left
    // without a child.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Stato = 10 AND IDChild = 0")), 0);
    // Each new row is the child of exactly one candidate.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(DISTINCT IDChild) FROM Servizi WHERE Stato = 10")), 40);
}

VELMARP_ON_BOTH_ENGINES(RecurrencePass);

// A write that fails for one candidate leaves that candidate as it was and
// the others handled; the failure is reported, never thrown.
TEST(RecurrencePassFailure, OneFailingCandidateLeavesItUntouched) {
    // SQLite alone, because the trigger below relies on its RAISE(ABORT).
    test::ServicesDatabase db(db::Engine::SQLite);
    test::ServiceRow r;
    r.dtFine = QDate(2026, 12, 31);
    r.ricorrenzaTipo = QStringLiteral("m");
    r.ricorrenzaNumero = 1;
    r.stato = 10;
    const long long ok1 = db.addService(r);
    r.des = QStringLiteral("FAIL");
    // Inserted between the two good rows, so that the pass has candidates on both sides of the
    // failure.
    const long long failing = db.addService(r);
    r.des = QStringLiteral("Consulenza");
    const long long ok2 = db.addService(r);
    // Created after the rows are in place, or it would refuse the "FAIL" service itself. The copy
    // keeps the description, so from here on the trigger stops its insertion.
    db.connection().execute(QStringLiteral("CREATE TRIGGER fail_copy BEFORE INSERT ON Servizi WHEN NEW.Des = 'FAIL' "
                                           "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END"));
    const RecurrencePassReport report = GenerazioneServiziRicorrenti(db.connection(), kUser);
    EXPECT_EQ(report.created, 2);
    ASSERT_EQ(report.errors.size(), 1);
    EXPECT_TRUE(report.errors.front().startsWith(QStringLiteral("ID %1").arg(failing)));
    auto child = [&](long long id) {
        return db.connection().query(QStringLiteral("SELECT IDChild FROM Servizi WHERE ID = ?"), {Value(id)}).integer(
            QStringLiteral("IDChild"));
    };
    // The link must not be written when the copy fails: a value here would mark the service as
    // handled with no next occurrence.
    EXPECT_EQ(child(failing), 0);
    EXPECT_NE(child(ok1), 0);
    EXPECT_NE(child(ok2), 0);
    // Just the original remains, so nothing of the refused copy was kept.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Des = 'FAIL'")), 1);
}

}  // namespace
}  // namespace velmarp::services
