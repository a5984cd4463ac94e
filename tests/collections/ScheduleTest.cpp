// Instalment schedules from payment terms and payment plans, dates and
// amounts worked out by hand (2026 is not a leap year).

#include <gtest/gtest.h>

#include "collections/CollectionsDatabase.h"
#include "duedates/InstalmentSchedule.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::collections {
namespace {

using test::D;
using test::M;

// One row of the table of terms. The total is stated, not derived, so a case can give one that is
// not taxable plus VAT, as NoTaxableSplitsTheTotal does with 0, 9 and 50. The currency comes last
// so that only a case not in euro has to name it.
struct ScheduleCase {
    const char* name;
    test::TermsRow terms;
    QDate date;
    const char* taxable;
    const char* vat;
    const char* total;
    std::vector<std::string> expected;  // "yyyy-MM-dd amount"
    const char* currency = "EUR";
};

// Gaps of 30 and 60 move the date by one and two calendar months, while 10 and 45 count days: 15
// January plus 45 is 1 March. Month end is applied before a postponement, so 15 January goes to 15
// February, 28 February and, 10 days on, 10 March. The next instalment starts from there: 10
// April, 30 April, 10 May.
const std::vector<ScheduleCase>& Cases() {
    // Shares are rounded to the currency and the last instalment takes what is left: 1220 in three
    // is 406.67 twice, then 406.66. With VAT on the first, only the taxable amount is split: 1000
    // in three gives 333.33, plus 220 makes 553.33, and the last is 333.34.
    static const std::vector<ScheduleCase> cases = {
        {"MonthEndThreeInstalments", {"T1", "RB", 3, 30, 30, true}, QDate(2026, 1, 15), "1000", "220", "1220",
         {"2026-02-28 406.67", "2026-03-31 406.67", "2026-04-30 406.66"}},
        // Each instalment starts from the previous due date, postponement included.
        {"PostponementCarriesOn", {"T2", "RB", 3, 30, 30, true, false, 10}, QDate(2026, 1, 15), "1000", "220", "1220",
         {"2026-03-10 406.67", "2026-05-10 406.67", "2026-07-10 406.66"}},
        {"DaysNotMonths", {"T3", "BO", 1, 45}, QDate(2026, 1, 15), "100", "22", "122", {"2026-03-01 122"}},
        {"DaysApart", {"T4", "RD", 2, 10, 45}, QDate(2026, 1, 15), "100", "0", "100",
         {"2026-01-25 50", "2026-03-11 50"}},
        // The last day of a shorter month is carried into the next instalment.
        {"MonthClampsToItsLastDay", {"T5", "RD", 2, 30, 30}, QDate(2026, 1, 31), "100", "0", "100",
         {"2026-02-28 50", "2026-03-28 50"}},
        {"AugustPostponed", {"T6", "RB", 1, 30, 0, true, false, 0, 10}, QDate(2026, 7, 10), "100", "22", "122",
         {"2026-09-10 122"}},
        {"DecemberPostponed", {"T7", "RB", 1, 60, 0, true, false, 0, 0, 10}, QDate(2026, 10, 5), "100", "22", "122",
         {"2027-01-10 122"}},
        {"FixedDateKeepsItsDay", {"T8", "RB", 2, 0, 30, true, false, 0, 0, 0, QDate(2026, 3, 15)}, QDate(2026, 1, 15),
         "100", "0", "100", {"2026-03-15 50", "2026-04-30 50"}},
        {"LastInstalmentTakesTheRounding", {"T9", "RD", 3, 0, 30}, QDate(2026, 1, 15), "100", "0", "100",
         {"2026-01-15 33.33", "2026-02-15 33.33", "2026-03-15 33.34"}},
        {"VatOnFirstOfTwo", {"TA", "RD", 2, 30, 30, false, true}, QDate(2026, 1, 15), "1000", "220", "1220",
         {"2026-02-15 720", "2026-03-15 500"}},
        {"VatOnFirstOfThree", {"TB", "RD", 3, 30, 30, false, true}, QDate(2026, 1, 15), "1000", "220", "1220",
         {"2026-02-15 553.33", "2026-03-15 333.33", "2026-04-15 333.34"}},
        {"NoTaxableSplitsTheTotal", {"TC", "RD", 2, 0, 30, false, true}, QDate(2026, 1, 15), "0", "9", "50",
         {"2026-01-15 25", "2026-02-15 25"}},
        {"WholeLire", {"TD", "RD", 3, 0, 30}, QDate(2026, 1, 15), "100", "0", "100",
         {"2026-01-15 33", "2026-02-15 33", "2026-03-15 34"}, "LIT"},
        {"CreditNoteAmounts", {"TE", "RD", 2, 0, 30}, QDate(2026, 1, 15), "-100", "-22", "-122",
         {"2026-01-15 -61", "2026-02-15 -61"}},
        {"AlreadyPaidGivesNone", {"TF", "PA"}, QDate(2026, 1, 15), "100", "22", "122", {}},
    };
    return cases;
}

// Puts date and amount in one string, so that a single comparison checks count, order and values,
// and a failure prints the whole schedule.
std::vector<std::string> Lines(const std::vector<RataScadenza>& rate) {
    std::vector<std::string> out;
    for (const RataScadenza& r : rate)
        out.push_back(r.DataScad.toString(Qt::ISODate).toStdString() + ' ' + r.Importo.toString());
    return out;
}

class Schedule : public ::testing::TestWithParam<db::Engine> {
protected:
    test::CollectionsDatabase db{GetParam()};

    // Fixes the document date at 15 January 2026, from which the tests below work out their dates.
    // Instalments and warnings go into the caller's own lists; the result is the status code.
    int schedule(const char* code, const char* taxable, const char* vat, const char* total,
                 std::vector<RataScadenza>& rate, QStringList& warnings, long long plan = 0,
                 const char* currency = "EUR") {
        return CalcolaRate(db.context(), code, QDate(2026, 1, 15), M(taxable), M(vat), M(total), Money(), currency,
                           rate, plan, warnings);
    }
};

TEST_P(Schedule, DatesAndAmountsFromTerms) {
    // The format without decimals goes with the whole amounts of the WholeLire case: 33, 33 and
    // 34.
    db.addCurrency("LIT", "#,##0", "1", "1936.27");
    for (const ScheduleCase& k : Cases()) {
        SCOPED_TRACE(k.name);
        // The cases share one database within a test, so each needs a terms code of its own.
        db.addTerms(k.terms);
        std::vector<RataScadenza> rate;
        QStringList warnings;
        // A failed ASSERT ends the whole test, leaving the remaining cases unchecked; the trace
        // above tells which case stopped it. Terms that give no instalments still answer 0, with
        // an empty list.
        ASSERT_EQ(CalcolaRate(db.context(), k.terms.code, k.date, M(k.taxable), M(k.vat), M(k.total), Money(),
                              k.currency, rate, 0, warnings),
                  0);
        EXPECT_EQ(Lines(rate), k.expected);
        EXPECT_TRUE(warnings.isEmpty());
        // Instalments are numbered from 1 in list order.
        for (size_t i = 0; i < rate.size(); ++i) {
            EXPECT_EQ(rate[i].NRata, int(i) + 1);
            EXPECT_EQ(rate[i].Tipo, QString::fromLatin1(k.terms.type));
            EXPECT_EQ(rate[i].CodVal, QString::fromLatin1(k.currency));
        }
    }
}

TEST_P(Schedule, UnknownTermsGiveNoInstalments) {
    std::vector<RataScadenza> rate;
    QStringList warnings;
    // Unknown terms have a status of their own, which sets them apart from AlreadyPaidGivesNone,
    // where the list is empty too but the status is 0.
    EXPECT_EQ(schedule("NOPE", "100", "22", "122", rate, warnings), ScheduleUnknownTerms);
    EXPECT_TRUE(rate.empty());
}

TEST_P(Schedule, PlanGivesItsRowsAndMustAddUp) {
    // The 10 is the August postponement and the last flag makes the terms ask for a plan.
    db.addTerms({"PP", "RD", 1, 0, 0, false, false, 0, 10, 0, {}, true});
    db.addPlanRow(7, 1, QDate(2026, 8, 31), "600");
    db.addPlanRow(7, 2, QDate(2026, 9, 30), "620");
    db.addPlanRow(7, 3, QDate(2026, 10, 31), "999", true);  // collected: skipped
    std::vector<RataScadenza> rate;
    QStringList warnings;
    ASSERT_EQ(schedule("PP", "1000", "220", "1220", rate, warnings, 7), 0);
    // The August postponement applies to plan dates too: 31 August becomes 10 September, while 30
    // September stays. The two open rows make 600 + 620 = 1220, the document total, so the
    // collected 999 is left out of the sum as well.
    EXPECT_EQ(Lines(rate), (std::vector<std::string>{"2026-09-10 600", "2026-09-30 620"}));
    // The terms say RD, so this type does not come from them, whereas the payment code below does.
    EXPECT_EQ(rate[0].Tipo, QStringLiteral("RB"));
    EXPECT_EQ(rate[1].CodPag, QStringLiteral("PP"));
    EXPECT_TRUE(warnings.isEmpty());

    // One cent short of 1220 is enough to be refused.
    db.addPlanRow(8, 1, QDate(2026, 9, 30), "1219.99");
    ASSERT_EQ(schedule("PP", "1000", "220", "1220", rate, warnings, 8), SchedulePlanMismatch);
    // The same list served the first call, which left it empty, so this one warning belongs to the
    // mismatch.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0],
              QStringLiteral("ATTENZIONE! Il totale scadenze come da piano di pagamento previsto [1.219,99] "
                             "non coincide con il totale documento [1.220,00].\nVerificare il piano di "
                             "pagamento per il documento!"));
}

TEST_P(Schedule, MissingPlanFallsBackToTheTerms) {
    db.addTerms({"PP", "RD", 1, 30, 0, false, false, 0, 0, 0, {}, true});
    // With its only row collected, the plan counts as missing, and its 100 is not compared with
    // the total of 122.
    db.addPlanRow(9, 1, QDate(2026, 9, 30), "100", true);  // every row collected
    std::vector<RataScadenza> rate;
    QStringList warnings;
    // Falling back is not an error: the status stays 0 and the terms give one instalment of the
    // whole 122 a month after 15 January. Only the warnings tell the caller that the plan was not
    // used.
    ASSERT_EQ(schedule("PP", "100", "22", "122", rate, warnings, 9), 0);
    EXPECT_EQ(Lines(rate), std::vector<std::string>{"2026-02-15 122"});
    ASSERT_EQ(warnings.size(), 2);
    // The order matters: first the plan that was not found, then the terms that call for one.
    EXPECT_EQ(warnings[0],
              QStringLiteral("ATTENZIONE: Il piano di pagamento n. 9 per la generazione delle scadenze non "
                             "esiste o è stato eliminato. Le scadenze verrano generate secondo i parametri "
                             "previsti per il pagamento PP."));
    EXPECT_EQ(warnings[1],
              QStringLiteral("ATTENZIONE: Il codice pagamento PP prevede la generazione di scadenze secondo "
                             "un piano di pagamento, ma questo non è stato definito per il documento "
                             "corrente. Le scadenze verrano generate secondo i parametri previsti per il "
                             "pagamento PP."));
}

VELMARP_ON_BOTH_ENGINES(Schedule);

}  // namespace
}  // namespace velmarp::collections
