// Payments spread over a document's instalments, and the payment of one
// instalment with its questions.

#include <gtest/gtest.h>

#include "collections/CollectionsDatabase.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "payments/InstalmentPayment.h"
#include "payments/PaymentSpreading.h"
#include "records/ProformaCollections.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::collections {
namespace {

using test::D;
using test::M;
using Lines = std::vector<std::string>;

// Amounts and rates are kept as text and converted on insert. The paid amount goes unconverted
// into both Pagato and c_Pagato, so a case that sets it should keep the rate at 1.
struct Instalment {
    const char* amount;
    bool settled = false;
    const char* currency = "EUR";
    const char* cambio = "1";
    const char* paid = "0";
};

// Each test lays down documents with addDueDates, runs a payment on them and reads the rows back.
// The record helper builds the argument for paying one instalment, while spreading a payment needs
// just the document number.
class Payments : public ::testing::TestWithParam<db::Engine> {
protected:
    test::CollectionsDatabase db{GetParam()};
    db::Connection& c() { return db.connection(); }

    // Due dates of document `numRegMag` under registration `numRegMag`, all due on 31 March.
    void addDueDates(long long numRegMag, const std::vector<Instalment>& instalments) {
        // Numero and NumRegMag get the same value, so one number serves both for calls by document
        // and for reading rows back.
        c().execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag) VALUES (1, ?, ?)"),
                    {Value(numRegMag), Value(numRegMag)});
        int n = 0;
        // Instalments are numbered from 1 in list order. The c_Importo column is the amount times
        // the rate, rounded half up: 100 at 0.9 is stored as 90.
        for (const Instalment& i : instalments)
            c().execute(
                QStringLiteral("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, Importo, c_Importo, "
                               "Pagato, c_Pagato, CodVal, Cambio, flg1, Note) "
                               "VALUES (1, ?, ?, 'RD', ?, ?, ?, ?, ?, ?, ?, ?, 'nota')"),
                {Value(numRegMag), Value(++n), Value(QDate(2026, 3, 31)), Value(M(i.amount)),
                 Value(multiply<4>(M(i.amount), D(i.cambio), Rounding::HalfUp)), Value(M(i.paid)), Value(M(i.paid)),
                 Value(i.currency), Value(D(i.cambio)), Value(i.settled)});
    }
    db::Recordset instalment(long long numero, int nRata) {
        return c().query(QStringLiteral("SELECT * FROM ScadRighe WHERE Numero = ? AND NRata = ?"),
                         {Value(numero), Value(nRata)});
    }
    // Describes a payment made on 2 April against an instalment of 100. Year, document and
    // instalment number are what identify the row; the tests change single fields afterwards to
    // reach the special cases.
    RataScadenza record(long long numero, int nRata, const char* paid) {
        RataScadenza r;
        r.Esercizio = 1;
        r.Numero = numero;
        r.NRata = nRata;
        r.Tipo = QStringLiteral("RD");
        r.DataScad = QDate(2026, 3, 31);
        r.Importo = M("100");
        r.Pagato = M(paid);
        r.DataPag = QDate(2026, 4, 2);
        r.CodVal = QStringLiteral("EUR");
        r.Cambio = D("1");
        return r;
    }
};

TEST_P(Payments, SpreadInInstalmentOrder) {
    // The foreign currency case refers to USD, so the currency is set up before the loop.
    db.addCurrency("USD", "#,##0.00", "0.9");
    struct Case {
        const char* name;
        std::vector<Instalment> instalments;
        const char* payment;
        int flags;
        // One line per instalment afterwards: number, kind, due date, amount in its own currency
        // and in company currency, then the two paid amounts and the settled mark where they
        // apply.
        Lines expected;
        const char* remainder;
    };
    // A payment settles instalments in order and splits the one it cannot cover. In the first case
    // 450 pays the 300, and the remaining 150 cuts the second instalment into a settled 150 and an
    // open 150. The open part takes number 3 and the old third instalment moves to 4. In the last
    // case the 100 already paid is split off as settled, 200 closes the rest of that instalment,
    // and the final 50 splits the next one.
    const Case cases[] = {
        {"PartialPaymentSplits", {{"300"}, {"300"}, {"400"}}, "450", 0,
         {"1 RD 2026-03-31 300 300 paid 300/300 settled", "2 RD 2026-03-31 150 150 paid 150/150 settled",
         "3 RD 2026-03-31 150 150", "4 RD 2026-03-31 400 400"}, "0"},
        {"ExactAmount", {{"300"}, {"300"}, {"400"}}, "600", 0,
         {"1 RD 2026-03-31 300 300 paid 300/300 settled", "2 RD 2026-03-31 300 300 paid 300/300 settled",
         "3 RD 2026-03-31 400 400"}, "0"},
        {"SurplusIsReturned", {{"300"}, {"400"}}, "1000", 0,
         {"1 RD 2026-03-31 300 300 paid 300/300 settled", "2 RD 2026-03-31 400 400 paid 400/400 settled"}, "300"},
        {"WriteOff", {{"300"}, {"400"}}, "350", PaymentFlagWriteOff,
         {"1 AB 2026-03-31 300 300 paid 300/300 settled", "2 AB 2026-03-31 50 50 paid 50/50 settled",
         "3 RD 2026-03-31 350 350"}, "0"},
        {"CreditNoteSettlesEveryInstalmentItCovers", {{"-300"}, {"-200"}}, "-400", 0,
         {"1 RD 2026-03-31 -300 -300 paid -300/-300 settled", "2 RD 2026-03-31 -100 -100 paid -100/-100 settled",
         "3 RD 2026-03-31 -100 -100"}, "0"},
        {"SettledWithoutAmountIsNotPaidAgain", {{"300", true}, {"300"}}, "300", 0,
         {"1 RD 2026-03-31 300 300 settled", "2 RD 2026-03-31 300 300 paid 300/300 settled"}, "0"},
        // 40 euro at 0.9 are 44.44 dollars; the open rest keeps 100 - 44.44.
        {"ForeignCurrencySplitKeepsBothCurrencies", {{"100", false, "USD", "0.9"}}, "40", 0,
         {"1 RD 2026-03-31 44.44 40 paid 44.44/40 settled", "2 RD 2026-03-31 55.56 50"}, "0"},
        {"PartPaidInstalmentKeepsItsPart", {{"300", false, "EUR", "1", "100"}, {"200"}}, "250", 0,
         {"1 RD 2026-03-31 100 100 paid 100/100 settled", "2 RD 2026-03-31 200 200 paid 200/200 settled",
          "3 RD 2026-03-31 50 50 paid 50/50 settled", "4 RD 2026-03-31 150 150"}, "0"},
    };
    // Each case gets its own document, so the renumbering caused by a split cannot disturb another
    // case.
    long long numero = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        addDueDates(++numero, k.instalments);
        // No case expects -1, so an output that the call fails to fill is noticed.
        Money remainder = M("-1"), collected = M("-1");
        ASSERT_EQ(RipartisciPagamento(db.context(), 1, numero, M(k.payment), QDate(2026, 4, 2), k.flags, 0, {},
                                      &remainder, nullptr, &collected),
                  0);
        EXPECT_EQ(db.instalments(numero), k.expected);
        EXPECT_EQ(remainder, M(k.remainder));
        // What the spreading answers as collected is what the instalments now hold.
        EXPECT_EQ(collected, documents::CollectedForDocument(db.context(), 1, numero));
    }
}

TEST_P(Payments, SettledInstalmentsGetDateLinkAndNote) {
    addDueDates(1, {{"300"}, {"400"}});
    // The 500 settles the first instalment and 200 of the second, which leaves an open instalment
    // of 200 as number 3.
    ASSERT_EQ(RipartisciPagamento(db.context(), 1, 1, M("500"), QDate(2026, 4, 2), 0, 42, "Incasso del 02/04/2026"), 0);
    db::Recordset first = instalment(1, 1);
    EXPECT_EQ(first.dateTime("DataPag"), LocalDateTime(QDate(2026, 4, 2)));
    EXPECT_EQ(first.integer("Lng1"), 42);
    EXPECT_EQ(first.text("Note"), QStringLiteral("Incasso del 02/04/2026"));
    db::Recordset rest = instalment(1, 3);  // the split's open rest keeps the instalment's own data
    EXPECT_EQ(rest.money("Importo"), M("200"));
    EXPECT_EQ(rest.text("Note"), QStringLiteral("nota"));
    EXPECT_EQ(rest.integer("Lng1"), 0);
    EXPECT_TRUE(rest.value("DataPag").isNull());
    EXPECT_FALSE(rest.boolean("flg1"));

    // Nothing open any more.
    Money remainder;
    // This pays exactly the 200 still open, so the next call finds nothing to settle. It then
    // reports PaymentNoOpenInstalments and hands back the full amount as remainder.
    EXPECT_EQ(RipartisciPagamento(db.context(), 1, 1, M("200"), QDate(2026, 4, 3), 0, 0, {}, &remainder), 0);
    EXPECT_EQ(RipartisciPagamento(db.context(), 1, 1, M("10"), QDate(2026, 4, 3), 0, 0, {}, &remainder),
              PaymentNoOpenInstalments);
    EXPECT_EQ(remainder, M("10"));
    // An unknown document gives the same code as a fully settled one. The remainder argument may
    // be left out.
    EXPECT_EQ(RipartisciPagamento(db.context(), 1, 99, M("10"), QDate(2026, 4, 3), 0, 0, {}), PaymentNoOpenInstalments);
}

TEST_P(Payments, PaymentBelowTheAmountDue) {
    struct Case {
        PromptAnswer answer;
        int result;
        bool settled;
        bool advance;
        const char* residual;
        int instalments;
    };
    // The payment is 80 of 100. Yes moves the missing 20 to a new instalment, so no residual stays
    // on the first; No keeps the 20 as residual on the row itself; Cancel leaves the row unpaid.
    const Case cases[] = {
        {PromptAnswer::Yes, 0, true, true, "0", 2},   // an advance with a balance instalment of 20
        {PromptAnswer::No, 0, true, false, "20", 1},  // settled, 20 left open on it
        {PromptAnswer::Cancel, InstalmentCancelled, false, false, "0", 1},
    };
    long long numero = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.result);
        // The Yes case comes first and so uses document 1, which the checks after the loop rely
        // on.
        addDueDates(++numero, {{"100"}});
        // A new prompter per case keeps the count of questions limited to that case.
        test::ScriptedPrompter prompter;
        prompter.answer(k.answer);
        RataScadenza rata = record(numero, 1, "80");
        EXPECT_EQ(SaldaRata(db.context(), rata), k.result);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].text,
                  QStringLiteral("L'importo pagato è inferiore alla importo previsto per la rata! Si vuole considerare "
                                 "la rata come acconto e generare una rata di saldo scadenza ?"));
        db::Recordset first = instalment(numero, 1);
        EXPECT_EQ(first.boolean("flg1"), k.settled);
        EXPECT_EQ(first.boolean("Flg2"), k.settled);
        EXPECT_EQ(first.boolean("Flg4"), k.advance);
        EXPECT_EQ(first.money("C_Residuo"), M(k.residual));
        EXPECT_EQ(first.money("Pagato"), k.settled ? M("80") : Money());
        EXPECT_EQ(
            c().query(QStringLiteral("SELECT IDRec FROM ScadRighe WHERE Numero = ?"), {Value(numero)}).recordCount(),
            k.instalments);
    }
    // The balance instalment created by Yes carries the missing 20 and is open. Flg5 marks it, as
    // Flg4 marks the advance it belongs to.
    db::Recordset balance = instalment(1, 2);
    EXPECT_EQ(balance.money("Importo"), M("20"));
    EXPECT_EQ(balance.money("c_Importo"), M("20"));
    EXPECT_TRUE(balance.boolean("Flg5"));
    EXPECT_FALSE(balance.boolean("flg1"));
}

TEST_P(Payments, SingleInstalmentChecks) {
    addDueDates(1, {{"100"}, {"100"}});
    // One prompter serves the whole test, so its list of questions keeps growing. An answer is
    // queued just before each call that is expected to ask.
    test::ScriptedPrompter prompter;

    RataScadenza missing = record(1, 9, "100");
    EXPECT_EQ(SaldaRata(db.context(), missing), InstalmentNotFound);

    RataScadenza full = record(1, 1, "100");
    EXPECT_EQ(SaldaRata(db.context(), full), 0);
    EXPECT_TRUE(instalment(1, 1).boolean("flg1"));
    EXPECT_EQ(instalment(1, 1).money("c_Pagato"), M("100"));

    // Paid in another currency: 200 at a rate of 2 is 100, and the user calls it settled.
    prompter.answer(PromptAnswer::Yes);
    RataScadenza foreign = record(1, 2, "200");
    foreign.CambioPagamento = D("2");
    // The amount in the record is wrong on purpose. The question still quotes 100,00 and the
    // stored amount stays 100, so the amount due comes from the table and not from the caller.
    foreign.Importo = M("1");
    EXPECT_EQ(SaldaRata(db.context(), foreign), 0);
    // This is the first question so far, which also shows that the missing instalment and the full
    // payment asked nothing.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text,
              QStringLiteral("Attenzione: il pagamento risulta effettuato con una valuta diversa da quella originaria "
                             "della scadenza.\nL'importo in scadenza originario è di 100,00 EUR\nIl valore del "
                             "pagamento è di 100,00 EUR\nLa scadenza risulta saldata ?"));
    EXPECT_EQ(instalment(1, 2).money("Importo"), M("100"));
    EXPECT_EQ(instalment(1, 2).money("Pagato"), M("100"));

    // Settled by an accounting registration: only "returned unpaid" may be recorded.
    c().execute(QStringLiteral("UPDATE ScadRighe SET RifNumReg = 12 WHERE NRata = 1"));
    prompter.answer(PromptAnswer::Ok);
    RataScadenza again = record(1, 1, "50");
    // The refused change also returns 0, like a success. Just the warning and the unchanged amount
    // of 100 reveal that nothing was recorded.
    EXPECT_EQ(SaldaRata(db.context(), again), 0);
    EXPECT_EQ(prompter.asked().back().icon, PromptIcon::Warning);
    EXPECT_EQ(instalment(1, 1).money("Pagato"), M("100"));
    RataScadenza unpaid = record(1, 1, "0");
    unpaid.Insoluta = true;
    // Marking the instalment as unpaid is accepted despite the registration, and it opens the
    // instalment again.
    EXPECT_EQ(SaldaRata(db.context(), unpaid), 0);
    EXPECT_TRUE(instalment(1, 1).boolean("Insoluta"));
    EXPECT_FALSE(instalment(1, 1).boolean("flg1"));
    // No queued answer may be left over, or an expected question was not asked.
    EXPECT_EQ(prompter.pending(), 0);
}

VELMARP_ON_BOTH_ENGINES(Payments);

}  // namespace
}  // namespace velmarp::collections
