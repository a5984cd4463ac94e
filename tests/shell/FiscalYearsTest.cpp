// Opening a new fiscal year and choosing the current one, on both engines.
#include <gtest/gtest.h>

#include "CompaniesTestSupport.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"
#include "app/cApplication.h"
#include "core/LocalDateTime.h"
#include "years/FiscalYears.h"

using namespace velmarp;
using velmarp::db::Engine;
using velmarp::test::CountRows;

namespace {

// Exercises proposing, opening and selecting a fiscal year on a real company database, once per
// engine passed as the test parameter. SetUp pins the clock, opens the DEMO company of a fresh
// installation and strips year 2, so a test begins with year 1 alone. Most tests take a proposal
// from ProposeNewYear, turn it into a request, alter that where needed and hand both to
// OpenNewYear. Results are judged by counting rows in the company database, because a refusal or a
// failure must leave it as it was.
class FiscalYearsTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        SetClock(&clock_);
        inst_ = std::make_unique<test::Installation>(GetParam());
        company_ = inst_->openCompany("DEMO");
        // One open year only: 2026.
        company_->execute("DELETE FROM TbEsercizi WHERE escznum = 2");
        // Year 2 leaves the counters and VAT registers too: a counter row left behind would make
        // the opening of year 2 fail, and a leftover register row would upset the counts.
        company_->execute("DELETE FROM Contatori WHERE CTEsercizio = 2");
        company_->execute("DELETE FROM ProtContatIVA WHERE poanno = 2");
    }
    void TearDown() override {
        // The connection closes before the installation it came from goes away. The clock pointer
        // is cleared because clock_ dies with the fixture.
        company_.reset();
        inst_.reset();
        SetClock(nullptr);
    }
    // Copies the proposal unchanged, so a test has to alter just the field it is about.
    NewYearRequest request(const NewYearProposal& p) { return {p.number, p.first, p.last, p.currency, true}; }

    FixedClock clock_{LocalDateTime(QDate(2026, 3, 15), QTime(9, 30))};
    std::unique_ptr<test::Installation> inst_;
    std::unique_ptr<db::Connection> company_;
};

TEST_P(FiscalYearsTest, ProposalFollowsTheLastOpenYearAboveEveryNumberInUse) {
    NewYearProposal p = ProposeNewYear(*company_);
    ASSERT_TRUE(p.proposed);
    // Year 1 is the highest number in use, which gives 2. The dates carry on from its last day, 31
    // December 2026.
    EXPECT_EQ(p.number, 2);
    EXPECT_EQ(p.first, QDate(2027, 1, 1));
    EXPECT_EQ(p.last, QDate(2027, 12, 31));
    EXPECT_EQ(p.calendarYear, 2027);
    EXPECT_EQ(p.currency, "EUR");

    // A later closed year keeps its number: the proposal goes above it.
    company_->execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, esczflag, CodVal) "
                      "VALUES (5, 2030, '2030-01-01 00:00:00', '2030-12-31 00:00:00', 2, 'EUR')");
    company_->execute("UPDATE TbEsercizi SET CodVal = 'LIT' WHERE escznum = 1");
    p = ProposeNewYear(*company_);
    EXPECT_EQ(p.number, 6);
    // Number and dates come from different rows: closed year 5 pushes the number to 6, while the
    // dates still follow open year 1.
    EXPECT_EQ(p.first, QDate(2027, 1, 1));
    EXPECT_EQ(p.currency, "EUR");  // the lira gave way after 2001

    // Flag 2 marks a year as closed. With no open year left there is nothing to continue from, so
    // no proposal is made.
    company_->execute("UPDATE TbEsercizi SET esczflag = 2");
    EXPECT_FALSE(ProposeNewYear(*company_).proposed);
}

TEST_P(FiscalYearsTest, OpeningWritesTheYearWithItsRegistersAndCountersFromZero) {
    const NewYearProposal p = ProposeNewYear(*company_);
    NewYearRequest r = request(p);
    r.first = QDate(2027, 2, 1);  // later than proposed: accepted as typed
    const NewYearOutcome out = OpenNewYear(*company_, "DEMO", r, p, 1);
    ASSERT_TRUE(out.opened) << out.message.toStdString();
    db::Recordset year = company_->query("SELECT * FROM TbEsercizi WHERE escznum = 2");
    ASSERT_EQ(year.recordCount(), 1);
    EXPECT_EQ(year.dateTime("esczdatini").date(), QDate(2027, 2, 1));
    EXPECT_EQ(year.integer("esczanno"), 2027);
    EXPECT_EQ(year.integer("esczflag"), 0);
    // The register of the new year keeps its description and journal type but restarts at 0, while
    // that of year 1 stands at 7.
    EXPECT_EQ(CountRows(*company_, "ProtContatIVA", "poanno = 2 AND poultimonumero = 0 AND podescrizione = 'Vendite' "
                                                    "AND potipogiornale = 'G'"),
              1);
    EXPECT_EQ(CountRows(*company_, "Contatori", "CTEsercizio = 2 AND CTUltimoNumero = 0 AND CTQuale = 'REG'"), 1);
    EXPECT_EQ(CountRows(*company_, "COMPOSIVA", "SIANNO = 2 AND siivacreditoap = 0 AND siprotfattemesse = 'V'"), 1);
    // Opening a year also makes it the current one: the company row now points at 2.
    EXPECT_EQ(CountRows(*company_, "Ditta", "DtNumeroEsercizio = 2"), 1);
    // The year 1 registers keep their numbers.
    EXPECT_EQ(CountRows(*company_, "ProtContatIVA", "poanno = 1 AND poultimonumero = 7"), 1);
}

TEST_P(FiscalYearsTest, RefusalsWriteNothing) {
    const NewYearProposal p = ProposeNewYear(*company_);
    struct Case {
        const char* name;
        std::function<void(NewYearRequest&)> change;
        const char* message;
        NewYearField focus;
    };
    // The dates sit right at the limits. Year 1 ends on 31 December 2026, so a start on that same
    // day already overlaps, and 1 January 2028 is one day past the end of 2027.
    const Case cases[] = {
        {"first day missing", [](NewYearRequest& r) { r.first = QDate(); }, "Data Inizio Esercizio Errata!",
         NewYearField::First},
        {"overlaps the last year", [](NewYearRequest& r) { r.first = QDate(2026, 12, 31); },
         "La Data Di Inizio Esercizio Non Può Essere Antecedente Alla Data Di Fine Esercizio Precedente!",
         NewYearField::First},
        {"last day missing", [](NewYearRequest& r) { r.last = QDate(); }, "Data Fine Esercizio Errata!",
         NewYearField::Last},
        {"beyond 31 December", [](NewYearRequest& r) { r.last = QDate(2028, 1, 1); },
         "La Data Di Fine Esercizio Non Può Essere Successiva Al 31/12 !", NewYearField::Last},
        {"ends before it starts", [](NewYearRequest& r) { r.first = QDate(2027, 6, 1), r.last = QDate(2027, 5, 1); },
         "Incongruenza di Date!", NewYearField::First},
        {"number in use", [](NewYearRequest& r) { r.number = 1; }, "L'esercizio N° 1 esiste già!", NewYearField::Number},
        {"unknown currency", [](NewYearRequest& r) { r.currency = "XYZ"; }, "Valuta non trovata in archivio!",
         NewYearField::Currency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh request for each case, so that the changes do not add up. The database is
        // shared, so a row written by one refusal would show in the counts after the loop.
        NewYearRequest r = request(p);
        c.change(r);
        const NewYearOutcome out = OpenNewYear(*company_, "DEMO", r, p, 1);
        EXPECT_FALSE(out.opened);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
        EXPECT_EQ(out.focus, c.focus);
    }
    EXPECT_EQ(CountRows(*company_, "TbEsercizi"), 1);
    EXPECT_EQ(CountRows(*company_, "COMPOSIVA"), 1);
}

TEST_P(FiscalYearsTest, AFailureHalfWayLeavesNothing) {
    const NewYearProposal p = ProposeNewYear(*company_);
    // A counter row of the new year already there: the copy of the counters fails after
    // the VAT position and the registers were written.
    company_->execute("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (2, 'REG', 9)");
    test::ScriptedPrompter prompter;
    // The failure puts a single question to the user, and No is the scripted reply to it.
    prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(OpenNewYear(*company_, "DEMO", request(p), p, 1).opened);
    EXPECT_EQ(prompter.asked().size(), 1u);
    // What was written before the counters failed must be undone as well, and the company row must
    // still point at year 1.
    EXPECT_EQ(CountRows(*company_, "TbEsercizi"), 1);
    EXPECT_EQ(CountRows(*company_, "COMPOSIVA", "SIANNO = 2"), 0);
    EXPECT_EQ(CountRows(*company_, "ProtContatIVA", "poanno = 2"), 0);
    EXPECT_EQ(CountRows(*company_, "Ditta", "DtNumeroEsercizio = 1"), 1);
}

TEST_P(FiscalYearsTest, ChangeOfYearNeedsAChosenExistingYear) {
    AppSession session;
    session.IDAzienda = "DEMO";
    session.UserName = "Administrator";
    cApplication app(session, inst_->folder(), [] { return QString(); });
    app.cnn = inst_->openCompany("DEMO");
    app.cnn->execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, esczflag, CodVal) "
                     "VALUES (2, 2027, '2027-01-01 00:00:00', '2027-12-31 00:00:00', 0, 'EUR')");
    {
        test::ScriptedPrompter prompter;
        // One Ok for the message about no year chosen, one for year 7, which does not exist.
        prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
        EXPECT_FALSE(ConfirmYearChange(app, std::nullopt));
        EXPECT_FALSE(ConfirmYearChange(app, 7));
    }
    EXPECT_EQ(CountRows(*app.cnn, "Ditta", "DtNumeroEsercizio = 1"), 1);
    test::ScriptedPrompter prompter;
    EXPECT_TRUE(ConfirmYearChange(app, 2));
    EXPECT_EQ(CountRows(*app.cnn, "Ditta", "DtNumeroEsercizio = 2"), 1);
    // The running application must follow the database: the number and the calendar year in its
    // context change together with the company row.
    EXPECT_EQ(app.context().Esercizio, 2);
    EXPECT_EQ(app.context().AnnoEsercizio, 2027);
}

// Parameterised tests run only once instantiated; this supplies the engines.
VELMARP_ON_BOTH_ENGINES(FiscalYearsTest);

}  // namespace
