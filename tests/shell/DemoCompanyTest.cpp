// The demonstration companies hold what a fee note needs on the first day:
// withholding codes, fee and expense services, the C.P.A. contribution, the
// company's fee defaults, the bank their client names and stock causals of
// their own for each kind of document; a billing run makes a fee note at once.
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompaniesTestSupport.h"
#include "billing/ServicesBilling.h"
#include "docrun/DocumentsGeneration.h"
#include "docrun/SourceSelection.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "session/DatabaseLocation.h"
#include "session/InitialArchives.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using velmarp::test::CountRows;

namespace {

// Builds a fresh installation for each test on the engine given as the parameter, adds the DEMO_P
// archive, then checks the demonstration data by reading rows and by running the billing on them.
// The first test reads the codes and defaults of both companies. The second carries services of
// DEMO_P through a pro-forma note to an invoice, so each half relies on the rows the one before it
// wrote. The last one matches channel entries with articles. The fixed clock and the installation
// are the shared state, and each test opens its own company connection from that installation.
class DemoCompanyTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        // The clock goes in before anything is created, so code that reads it during the set-up
        // already gets 15 March 2026, 9:30.
        SetClock(&clock_);
        inst_ = std::make_unique<test::Installation>(GetParam());
        // Only DEMO_P is created here; the tests open DEMO without such a call, so the
        // installation has to bring it.
        CreateDemoCompanyArchive(LocationSettings(inst_->companyLocation("DEMO_P")), "DEMO_P");
    }
    void TearDown() override {
        // The installation goes while the fixed clock is still set. The clock is a member handed
        // over by address, so it must be withdrawn before the fixture is destroyed.
        inst_.reset();
        SetClock(nullptr);
    }
    FixedClock clock_{LocalDateTime(QDate(2026, 3, 15), QTime(9, 30))};
    std::unique_ptr<test::Installation> inst_;
};

TEST_P(DemoCompanyTest, BothCompaniesHoldTheCodesOfAFeeNote) {
    for (const char* code : {"DEMO", "DEMO_P"}) {
        // Both companies run through the same checks, so a failure has to carry the company code
        // to be told apart.
        SCOPED_TRACE(code);
        auto c = inst_->openCompany(code);
        db::Recordset full = c->query("SELECT sng1, dbl3, flg1, X1 FROM Tabelle WHERE Cat = 'RI' AND Cod = 'R20'");
        db::Recordset half = c->query("SELECT sng1, dbl3 FROM Tabelle WHERE Cat = 'RI' AND Cod = 'R20M'");
        ASSERT_FALSE(full.isEmpty());
        ASSERT_FALSE(half.isEmpty());
        EXPECT_EQ(full.decimal("sng1"), Decimal8::fromInt(20));
        EXPECT_EQ(full.decimal("dbl3"), Decimal8::fromInt(0));
        EXPECT_TRUE(full.boolean("flg1"));
        EXPECT_EQ(full.text("X1"), "A");
        EXPECT_EQ(half.decimal("sng1"), Decimal8::fromInt(20));
        // R20M has the same 20 in sng1 as R20; the two codes differ in dbl3, 50 against 0.
        EXPECT_EQ(half.decimal("dbl3"), Decimal8::fromInt(50));

        // The fee defaults name codes that exist; the expense code is outside VAT with its nature.
        db::Recordset d = c->query("SELECT dftZaruUM, dftZaruCodIvaOn, dftZaruRitOn, dftZaruCodIvaSp FROM Ditta");
        // Exactly one row is wanted: 0 would mean the default names a missing unit, 2 a duplicated
        // one.
        EXPECT_EQ(CountRows(*c, "Tabelle", "Cat = 'UM' AND Cod = '" + d.text("dftZaruUM") + "'"), 1);
        EXPECT_EQ(CountRows(*c, "TabIVA", "Codice_IVA = '" + d.text("dftZaruCodIvaOn") + "'"), 1);
        EXPECT_EQ(d.text("dftZaruRitOn"), "R20");
        db::Recordset expenseVat = c->query("SELECT Aliquota, NaturaFE FROM TabIVA WHERE Codice_IVA = ?",
                                            {Value(d.text("dftZaruCodIvaSp"))});
        ASSERT_FALSE(expenseVat.isEmpty());
        EXPECT_EQ(expenseVat.decimal("Aliquota"), Decimal8());
        EXPECT_FALSE(expenseVat.text("NaturaFE").isEmpty());

        // Fees with a withholding code, an expense with the expense VAT code, one C.P.A. article at 4 %.
        EXPECT_GT(CountRows(*c, "Articoli", "TipoZaru = 0 AND CodRit = 'R20' AND CodIVAVen = '22'"), 0);
        // No withholding code may be stored as NULL or as an empty string, and the condition
        // accepts both.
        EXPECT_EQ(CountRows(*c, "Articoli", "TipoZaru = 1 AND CodIVAVen = '" + d.text("dftZaruCodIvaSp") +
                                                "' AND (CodRit IS NULL OR CodRit = '')"),
                  1);
        db::Recordset cpa = c->query("SELECT PctRicalcolo FROM Articoli WHERE TipoZaru = 2");
        ASSERT_EQ(cpa.recordCount(), 1);
        EXPECT_EQ(cpa.decimal("PctRicalcolo"), Decimal8::fromInt(4));

        // Every bank a client names is in the bank table.
        EXPECT_EQ(CountRows(*c, "TbClient", "cmclcobanc <> '' AND cmclcobanc NOT IN (SELECT Codice_Banca FROM TabBanch)"), 0);
        EXPECT_EQ(CountRows(*c, "TabBanch", "Codice_Banca = 'BPM01'"), 1);

        // Pro-forma notes, invoices and credit notes each move stock under a causal of their own.
        QStringList causals;
        for (const char* type : {"PROF", "FATT", "NC"}) {
            const QString causal = c->query("SELECT CodCauMag FROM TipiDoc WHERE Codice = ?", {Value(type)}).text("CodCauMag");
            EXPECT_EQ(CountRows(*c, "TabCauMagaz", "Codice = '" + causal + "'"), 1) << type;
            // The count above cannot see sharing: if FATT named the causal of PROF, it would still
            // find one row. The list of causals already met catches that.
            EXPECT_FALSE(causals.contains(causal)) << type;
            causals << causal;
        }
    }
}

TEST_P(DemoCompanyTest, TheFirstFeeNoteOfTheProfessionalDemo) {
    auto c = inst_->openCompany("DEMO_P");
    c->setCatalogue(&schema::CompanyCatalogue());  // as the session opens it
    services::ServicesContext context{documents::DocumentContext{*c, QStringLiteral("Administrator"),
                                                                 QStringLiteral("PC1"), QStringLiteral("EUR"), 1},
                                      QStringLiteral("PC1")};
    std::vector<long long> ids;
    // The ids are collected in ascending order and handed to the billing run as they stand.
    c->forEachRow("SELECT ID FROM Servizi WHERE Codice = '000001' ORDER BY ID", {}, [&](const db::RowView& r) {
        ids.push_back(r.value(0).toInt());
        return true;
    });
    // The amounts expected further down hold for these three services only, so another number
    // stops the test here.
    ASSERT_EQ(ids.size(), 3u);
    services::ParametriGenerazione run;
    run.procedure = QStringLiteral("1");
    run.servicesRun = -1;
    run.generationDate = LocalDateTime(QDate(2026, 3, 15));
    run.ids = ids;
    // The standard collaborators do the real work; only the progress callback is replaced, with
    // one that does nothing.
    services::BillingCollaborators quiet = services::StandardBillingCollaborators();
    quiet.progress = [](int, const QString&, double) {};
    const services::BillingOutcome out = services::BillServices(context, run, quiet);
    ASSERT_EQ(out.result, services::BillingDone) << out.stopMessage.toStdString();

    db::Recordset note = c->query("SELECT Esercizio, Numero, TipoDoc, c_TotRit FROM MovMagTestata");
    // The three services must end up in a single note, which also lets later queries read the
    // table without a filter.
    ASSERT_EQ(note.recordCount(), 1);
    EXPECT_EQ(note.text("TipoDoc"), "PROF");
    // Fees 2 x 80 and 150 withheld at 20 %; the expense of 25 outside VAT and withholding; C.P.A. 4 % of the fees.
    EXPECT_EQ(note.money("c_TotRit"), *Money::parse("62"));
    QStringList rows;
    c->forEachRow("SELECT TipoZaru, Articolo, CodIVA, CodRit, AliqRit, TotImp FROM MovimentiMagazzino "
                  "WHERE Esercizio = ? AND Numero = ? ORDER BY NumRiga",
                  {note.value("Esercizio"), note.value("Numero")}, [&](const db::RowView& r) {
                      // The number fills %1 first, then the five texts fill %2 to %6 in one pass.
                      // An empty CodRit leaves two spaces in a row, as in "1 SPESE E15  0 25".
                      rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                                  .arg(r.value(0).toInt())
                                  .arg(r.value(1).toText(), r.value(2).toText(), r.value(3).toText(),
                                       QString::fromStdString(db::DecimalOf(r.value(4)).toString()),
                                       QString::fromStdString(db::MoneyOf(r.value(5)).toString()));
                      return true;
                  });
    // The C.P.A. row comes to 4 % of 310, that is 12.4, without the expense in its base. The order
    // is that of NumRiga.
    EXPECT_EQ(rows, (QStringList{"0 CONS 22 R20 20 160", "0 CONT 22 R20 20 150", "1 SPESE E15  0 25",
                                 "2 CPA 22  0 12.4"}))
        << rows.join(" | ").toStdString();

    // Procedure 2 turns the pro-forma note into an invoice with the same rows.
    EXPECT_EQ(CountRows(*c, "Tabelle", "Cat = 'NC'"), 2);
    services::ParametriGenerazione invoicing;
    invoicing.procedure = QStringLiteral("2");
    invoicing.groupByParty = -1;
    invoicing.generationDate = LocalDateTime(QDate(2026, 3, 31));
    // The pro-forma note is still the only document head, so the query needs no condition.
    invoicing.ids = {c->query("SELECT ID FROM MovMagTestata").integer("ID")};
    services::DocumentsRunInput input;
    QString refusal;
    // The run works on documents already selected and on rows loaded for just those documents, so
    // the selection comes first, then the rows, then the generation.
    input.sources = services::SelectSourceDocuments(context, invoicing, refusal);
    input.lines = services::LoadSourceRows(context, input.sources);
    input.generationDate = invoicing.generationDate;
    services::DocumentsRunCollaborators silent;
    silent.progress = [](int, const QString&, double) {};
    const services::DocumentsRunOutcome invoiced = services::GenerateDocuments(context, input, silent);
    ASSERT_EQ(invoiced.result, services::DocumentsRunDone) << invoiced.stopMessage.toStdString();
    db::Recordset invoice = c->query("SELECT Numero, c_TotRit, Totale FROM MovMagTestata WHERE TipoDoc = 'FATT'");
    ASSERT_EQ(invoice.recordCount(), 1);
    EXPECT_EQ(invoice.money("c_TotRit"), *Money::parse("62"));
    // The total is compared with the one stored on the pro-forma note, so the check follows that
    // note and not a figure written here.
    EXPECT_EQ(invoice.money("Totale"), c->query("SELECT Totale FROM MovMagTestata WHERE TipoDoc = 'PROF'").money("Totale"));
    // Four invoice rows carry a reference to a source row: two fees, the expense and the C.P.A.
    EXPECT_EQ(CountRows(*c, "MovimentiMagazzino", "TipoDoc = 'FATT' AND RifNumRiga > 0"), 4);
    // The pro-forma note stays in the table beside its invoice, now with Stato 10.
    EXPECT_EQ(CountRows(*c, "MovMagTestata", "TipoDoc = 'PROF' AND Stato = 10"), 1);
}

TEST_P(DemoCompanyTest, TheProfessionalDemoBillsEachKindOfChannelFile) {
    auto c = inst_->openCompany("DEMO_P");
    c->setCatalogue(&schema::CompanyCatalogue());
    QStringList channel;
    // The inner join drops an entry whose str1 names no article, so a missing article shows as a
    // shorter list. For example, CUR15 appears only if the article DICH exists.
    c->forEachRow("SELECT Tabelle.Cod, Tabelle.str1 FROM Tabelle INNER JOIN Articoli ON Articoli.CodArt = Tabelle.str1 "
                  "WHERE Tabelle.Cat = 'ENTR' ORDER BY Tabelle.Cod",
                  {}, [&](const db::RowView& r) {
                      channel << r.value(0).toText() + "=" + r.value(1).toText();
                      return true;
                  });
    EXPECT_EQ(channel, (QStringList{"CUR15=DICH", "DF=CONT", "LI=CONT", "SPESOMETRO=CONS"}));
}

// A parameterised suite runs only once it is instantiated with values; this gives it the engines.
VELMARP_ON_BOTH_ENGINES(DemoCompanyTest);

}  // namespace
