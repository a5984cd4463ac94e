// Due dates generated for documents stored by the documents core and for
// accounting registrations, and generated again.

#include <gtest/gtest.h>

#include "collections/CollectionsDatabase.h"
#include "db/Connection.h"
#include "duedates/DueDateGeneration.h"
#include "duedates/InstalmentSchedule.h"
#include "duedates/InstalmentStates.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::collections {
namespace {

using test::D;
using test::M;
using Lines = std::vector<std::string>;

// Each test starts from an empty set of due dates and a counter not yet used, which is why the
// first registration can be expected to have number 1.
class Generation : public ::testing::TestWithParam<db::Engine> {
protected:
    test::CollectionsDatabase db{GetParam()};
    db::Connection& c() { return db.connection(); }

    db::Recordset header(long long numRegMag) {
        return c().query(QStringLiteral("SELECT * FROM Scadenze WHERE Esercizio = 1 AND NumRegMag = ? ORDER BY Numero"),
                         {Value(numRegMag)});
    }
    // Generates for a stored document: the accounting registration number is 0 and the document
    // number identifies the source. A credit note needs sign -1.
    int generate(long long numRegMag, int sign = 1, QStringList* warnings = nullptr) {
        return CreaScadenze(db.context(), 1, 0, numRegMag, sign, warnings);
    }
    // A column name cannot be bound as a parameter, so it is pasted into the statement; callers
    // pass literals. This changes the header without recalculating the document.
    void setDocument(long long numero, const char* column, const Value& value) {
        c().execute(QStringLiteral("UPDATE MovMagTestata SET %1 = ? WHERE Esercizio = 1 AND Numero = ?")
                        .arg(QString::fromLatin1(column)),
                    {value, Value(numero)});
    }
    // Marks instalment 1 as fully paid in both currencies. ScadRighe is keyed by registration
    // number, not document number, hence the lookup.
    void settleFirst(long long numRegMag) {
        c().execute(QStringLiteral("UPDATE ScadRighe SET flg1 = ?, Pagato = Importo, c_Pagato = c_Importo "
                                   "WHERE NRata = 1 AND Numero = ?"),
                    {Value(true), Value(db.registration(numRegMag))});
    }
};

TEST_P(Generation, DocumentsGetTheirInstalments) {
    db.addCurrency("USD", "#,##0.00", "0.9");
    // The 30 between instalments works as a month: the dollar case below goes from 2 March to 2
    // April, not to 1 April.
    db.addTerms({"U2", "RD", 2, 0, 30});
    struct Case {
        const char* name;
        test::StoredDoc doc;
        int sign;
        Lines expected;
        const char* totScad;
        const char* cTotScad;
    };
    // Shares are rounded to cents and the last one takes the rest: 1220 in three gives 406.67,
    // 406.67 and 406.66, and 339.99 in two gives 170 and 169.99. Company amounts are each share at
    // the rate, 170 x 0.9 = 153, and keep their third decimal.
    const Case cases[] = {
        // 1000 + 220 VAT less 200 withholding.
        {"NetOfWithholding", {1, QDate(2026, 1, 15), "RD", {{"1", "1000", "22", "20"}}}, 1,
         {"1 RD 2026-01-15 1020 1020"}, "1020", "1020"},
        {"CreditNote", {2, QDate(2026, 2, 10), "RD", {{"1", "500", "0"}}, "NC"}, -1, {"1 RD 2026-02-10 -500 -500"},
         "-500", "-500"},
        // 333.33 + 73.33 VAT less 66.67 withholding, kept in company currency
        // as 60.003 and taken back at 0.9: 339.99 dollars in two instalments.
        {"ForeignCurrencyWithholding",
         {3, QDate(2026, 3, 2), "U2", {{"1", "333.33", "22", "20"}}, "FATT", "USD", "0.9"}, 1,
         {"1 RD 2026-03-02 170 153", "2 RD 2026-04-02 169.99 152.991"}, "339.99", "305.991"},
        {"SeveralRiBaMonthEnd", {4, QDate(2026, 1, 15), "RB306090", {{"1", "1000", "22"}}}, 1,
         {"1 RB 2026-02-28 406.67 406.67", "2 RB 2026-03-31 406.67 406.67", "3 RB 2026-04-30 406.66 406.66"}, "1220",
         "1220"},
    };
    // The documents pile up in one database without being cleared, so that the counter can be
    // checked over the four of them at the end.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        db.storeDocument(k.doc);
        QStringList warnings;
        ASSERT_EQ(generate(k.doc.numero, k.sign, &warnings), 0);
        EXPECT_TRUE(warnings.isEmpty());
        EXPECT_EQ(db.instalments(k.doc.numero), k.expected);
        db::Recordset h = header(k.doc.numero);
        ASSERT_EQ(h.recordCount(), 1);
        EXPECT_EQ(h.money("TotScad"), M(k.totScad));
        EXPECT_EQ(h.money("c_TotScad"), M(k.cTotScad));
        EXPECT_EQ(h.text("CodPag"), QString::fromLatin1(k.doc.codPag));
        EXPECT_EQ(h.text("CodAnag"), QStringLiteral("000001"));
        EXPECT_EQ(h.text("Causale"), QStringLiteral("FV"));
        EXPECT_EQ(h.integer("NumReg"), 0);
    }
    // Withholding is taken off the taxable total, not off the VAT: 1000 - 200 = 800, and 800 + 220
    // gives the 1020 due.
    EXPECT_EQ(header(1).money("TotImp"), M("800"));
    EXPECT_EQ(header(1).money("TotIVA"), M("220"));
    EXPECT_EQ(header(1).text("Documento"), QStringLiteral("Fattura 2026-1 del 15/01/2026"));
    EXPECT_EQ(header(2).text("Documento"), QStringLiteral("Nota di credito 2026-2 del 10/02/2026"));
    // One 'SCAD' number each, in order.
    for (long long n = 1; n <= 4; ++n) EXPECT_EQ(db.registration(n), n);
}

TEST_P(Generation, BankTransfersOfClientsCarryTheDocumentsBank) {
    struct Case {
        const char* partyType;
        const char* codPag;
        const char* expectedBank;
    };
    // The bank is copied only when both conditions hold: party type C and terms BB. Each of the
    // other two cases breaks one of them, although the document has BPM01 in all three.
    const Case cases[] = {{"C", "BB", "BPM01"}, {"F", "BB", ""}, {"C", "RB30FM", ""}};
    long long numero = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.partyType) + " " + k.codPag);
        db.storeDocument({++numero,
                          QDate(2026, 1, 15),
                          k.codPag,
                          {{"1", "100"}},
                          "FATT",
                          "EUR",
                          "1",
                          "000001",
                          k.partyType,
                          "BPM01"});
        ASSERT_EQ(generate(numero), 0);
        db::Recordset r = c().query(QStringLiteral("SELECT BancaAppoggio FROM ScadRighe WHERE Numero = ?"),
                                    {Value(db.registration(numero))});
        EXPECT_EQ(r.text("BancaAppoggio"), QString::fromLatin1(k.expectedBank));
    }
}

TEST_P(Generation, RegenerationIsConfirmedFirstAndKeepsTheAccountingLink) {
    db.storeDocument({1, QDate(2026, 1, 15), "RB3060", {{"1", "1000", "22"}}});
    ASSERT_EQ(generate(1), 0);
    // Sets the link directly on the one header present; the new registration must take this 57
    // over from the old one.
    c().execute(QStringLiteral("UPDATE Scadenze SET NumReg = 57"));
    settleFirst(1);

    EXPECT_EQ(DomandaRigenerazioneScadenze(db.context(), 1, 1),
              QStringLiteral("Attenzione: verificare lo stato attuale delle scadenze esistenti per il documento:\n"
                             "- n. 1 scadenze risultano Saldate o modificate\n"
                             "Si consiglia di rigenerare le scadenze solo per effettiva necessità (ad esempio in caso "
                             "di variazione importi).\nProcedere comunque con la rigenerazione delle scadenze?"));
    {
        // The prompter lives in this block alone. The same question is put twice, first declined
        // and then accepted, and closing it with Escape must count as No.
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::No);
        EXPECT_FALSE(ConfermaRigenerazioneScadenze(db.context(), 1, 1));
        prompter.answer(PromptAnswer::Yes);
        EXPECT_TRUE(ConfermaRigenerazioneScadenze(db.context(), 1, 1));
        EXPECT_EQ(prompter.asked().front().escapeAnswer, PromptAnswer::No);
    }
    ASSERT_EQ(generate(1), 0);
    // Generating again replaces the registration and takes a new number, 2, instead of reusing 1.
    EXPECT_EQ(db.registration(1), 2);
    EXPECT_EQ(header(1).integer("NumReg"), 57);
    // The settled mark and the payment of the first instalment are lost, which is what the
    // question warns about.
    EXPECT_EQ(db.instalments(1), (Lines{"1 RB 2026-02-28 610 610", "2 RB 2026-03-31 610 610"}));
    // Nothing counts any more: no question.
    EXPECT_TRUE(DomandaRigenerazioneScadenze(db.context(), 1, 1).isEmpty());
    // With no instalment settled or changed, confirmation is given without asking; no answer is
    // scripted here.
    EXPECT_TRUE(ConfermaRigenerazioneScadenze(db.context(), 1, 1));
}

TEST_P(Generation, FailedScheduleLeavesTheExistingDueDates) {
    db.storeDocument({1, QDate(2026, 1, 15), "RB3060", {{"1", "1000", "22"}}});
    ASSERT_EQ(generate(1), 0);
    settleFirst(1);
    // These lines include the paid and settled marks, so comparing them later shows that the rows
    // were kept and not merely rebuilt with the same amounts.
    const Lines before = db.instalments(1);

    setDocument(1, "CodPag", Value("NOPE"));
    EXPECT_EQ(generate(1), ScheduleUnknownTerms);
    EXPECT_EQ(db.instalments(1), before);

    // The last value makes PP follow a payment plan. Plan 3 adds up to 1219.99 against a document
    // of 1220, and one cent is enough for a mismatch.
    db.addTerms({"PP", "RB", 1, 0, 0, false, false, 0, 0, 0, {}, true});
    db.addPlanRow(3, 1, QDate(2026, 5, 31), "1219.99");
    setDocument(1, "CodPag", Value("PP"));
    setDocument(1, "PianoPag", Value(3));
    QStringList warnings;
    // Beside the error code the caller gets one warning. The registration keeps number 1, so the
    // old due dates were not replaced.
    EXPECT_EQ(generate(1, 1, &warnings), SchedulePlanMismatch);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(db.instalments(1), before);
    EXPECT_EQ(db.registration(1), 1);

    // Terms that give no instalments remove them.
    setDocument(1, "CodPag", Value("PAG"));
    // Having no instalments is a valid outcome, unlike the two errors above: the call returns 0
    // and the old header and rows go.
    setDocument(1, "PianoPag", Value(0));
    EXPECT_EQ(generate(1), 0);
    EXPECT_EQ(db.registration(1), 0);
    EXPECT_TRUE(c().query(QStringLiteral("SELECT IDRec FROM ScadRighe")).isEmpty());
}

TEST_P(Generation, MissingDocumentOnlyRemovesItsDueDates) {
    db.storeDocument({1, QDate(2026, 1, 15), "RD", {{"1", "100"}}});
    ASSERT_EQ(generate(1), 0);
    c().execute(QStringLiteral("DELETE FROM MovimentiMagazzino"));
    c().execute(QStringLiteral("DELETE FROM MovMagTestata"));
    // A document that no longer exists is not an error; its due dates are removed and nothing
    // takes their place.
    EXPECT_EQ(generate(1), 0);
    EXPECT_EQ(db.registration(1), 0);
    EXPECT_TRUE(c().query(QStringLiteral("SELECT IDRec FROM ScadRighe")).isEmpty());
    // With neither a document nor an accounting registration number the call succeeds without a
    // source to work on.
    EXPECT_EQ(CreaScadenze(db.context(), 1, 0, 0, 1), 0);
}

TEST_P(Generation, AccountingRegistrationNumberOnlyLinksExistingDueDates) {
    db.storeDocument({1, QDate(2026, 1, 15), "RD", {{"1", "100"}}});
    ASSERT_EQ(generate(1), 0);
    // With both numbers given and due dates present, 33 is written to the existing header. The
    // registration stays number 1 and the instalment, 100 plus 22% VAT, is untouched.
    EXPECT_EQ(CreaScadenze(db.context(), 1, 33, 1, 1), 0);
    EXPECT_EQ(db.registration(1), 1);
    EXPECT_EQ(header(1).integer("NumReg"), 33);
    EXPECT_EQ(db.instalments(1), Lines{"1 RD 2026-01-15 122 122"});
}

TEST_P(Generation, AccountingRegistrationWithItsVatLines) {
    c().execute(
        QStringLiteral("INSERT INTO TabCauCont (CodCauCont, DesCauCont, ckemfattura) VALUES ('FV', 'Fattura', ?)"),
        {Value(true)});
    c().execute(QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCData, MCCausale, MCTipCliFor, "
                               "MCCodCliFor, MCSerDocum, MCNumDocum, MCDatDocum, MCCodPagam, MCImporto, MCCodValuta) "
                               "VALUES (1, 33, ?, 'FV', 'X', 'ALTRO', 'A', 15, ?, 'BO3060', ?, 'EUR')"),
                {Value(QDate(2026, 2, 1)), Value(QDate(2026, 1, 31)), Value(M("1220"))});
    // Two VAT lines, to show that the header adds them up: 600 + 400 = 1000 taxable and 132 + 88 =
    // 220 tax, together the 1220 of the registration.
    c().execute(
        QStringLiteral("INSERT INTO MovCoDetIva (DTIEser, dticidiva, dtiriga, dtiimponibile, dtiimposta) VALUES "
                       "(1, 33, 1, ?, ?), (1, 33, 2, ?, ?)"),
        {Value(M("600")), Value(M("132")), Value(M("400")), Value(M("88"))});
    ASSERT_EQ(CreaScadenze(db.context(), 1, 33, 0, 1), 0);
    db::Recordset h = c().query(QStringLiteral("SELECT * FROM Scadenze WHERE NumReg = 33"));
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h.integer("NumRegMag"), 0);
    EXPECT_EQ(h.money("TotImp"), M("1000"));
    EXPECT_EQ(h.money("TotScad"), M("1220"));
    EXPECT_EQ(h.text("Tipo"), QStringLiteral("X"));
    EXPECT_EQ(h.text("CodAnag"), QStringLiteral("ALTRO"));
    EXPECT_EQ(h.text("SerieDoc"), QStringLiteral("A"));
    EXPECT_EQ(h.integer("NumDoc"), 15);
    db::Recordset r = c().query(QStringLiteral("SELECT DataScad, Importo FROM ScadRighe ORDER BY NRata"));
    ASSERT_EQ(r.recordCount(), 2);
    // Due dates count from the document's date, 31 January, not from the registration's, 1
    // February: 28 February would be too early for the latter.
    EXPECT_EQ(r.dateTime("DataScad").date(), QDate(2026, 2, 28));
    EXPECT_EQ(r.money("Importo"), M("610"));

    // Generated again: the old registration goes.
    ASSERT_EQ(CreaScadenze(db.context(), 1, 33, 0, 1), 0);
    // One header and two instalments after the second run: they were replaced, not added to the
    // first ones.
    EXPECT_EQ(c().query(QStringLiteral("SELECT Numero FROM Scadenze")).recordCount(), 1);
    EXPECT_EQ(c().query(QStringLiteral("SELECT IDRec FROM ScadRighe")).recordCount(), 2);
}

// XYZ has no row in the currency table, so the amount cannot be converted. The call must report
// this in one message and return an error, leaving no header behind.
TEST_P(Generation, UnknownExchangeRateIsAnErrorNotZeroAmounts) {
    c().execute(QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCCausale, MCDatDocum, MCCodPagam, "
                               "MCImporto, MCCodValuta) VALUES (1, 34, 'FV', ?, 'RD', ?, 'XYZ')"),
                {Value(QDate(2026, 1, 31)), Value(M("100"))});
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_NE(CreaScadenze(db.context(), 1, 34, 0, 1), 0);
    EXPECT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(c().query(QStringLiteral("SELECT Numero FROM Scadenze")).isEmpty());
}

TEST_P(Generation, InsideTheCallersTransactionItsRollbackUndoesEverything) {
    db.storeDocument({1, QDate(2026, 1, 15), "RD", {{"1", "100"}}});
    {
        // The transaction is never committed, so leaving the block rolls it back. Inside it the
        // registration is visible on the same connection; after it, header and counter are back as
        // they were.
        db::Transaction tx = c().transaction();
        ASSERT_EQ(generate(1), 0);
        EXPECT_EQ(db.registration(1), 1);
    }
    EXPECT_EQ(db.registration(1), 0);
    ASSERT_EQ(generate(1), 0);
    EXPECT_EQ(db.registration(1), 1);  // the number taken in the rolled-back run came back
}

TEST_P(Generation, AdvanceReceivedFromAClient) {
    c().execute(QStringLiteral("INSERT INTO TabCauCont (CodCauCont, DesCauCont, ckripagamentoacconto) "
                               "VALUES ('ACC', 'Acconto', ?)"),
                {Value(true)});
    // The registration below names no payment terms, agent or bank, so the values expected in the
    // header can come only from this client record and its default bank.
    c().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcocopa, cmclcoagent) "
                               "VALUES ('000007', 'Rossi', 'RB30FM', 'AG1')"));
    c().execute(QStringLiteral("INSERT INTO BancheCliFor (Tipo, CodAnag, CodBanca, Predefinita) VALUES ('C', '000007', "
                               "'BK1', ?)"),
                {Value(true)});
    // The party type is stored as lower-case c, and the due date must still carry C. No currency
    // is given either, yet EUR is expected.
    c().execute(QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCData, MCCausale, MCTipCliFor, "
                               "MCCodCliFor) VALUES (1, 35, ?, 'ACC', 'c', '000007')"),
                {Value(QDate(2026, 1, 20))});
    // One accounting line; each sample that must not count differs from the good ones in a single
    // field.
    struct Line {
        int row;
        const char* debit;
        const char* credit;
        const char* sign;
        const char* amount;
    };
    // The client's credits on the client control account 1501, first debit account only.
    const Line lines[] = {{1, "000007", "1501", "A", "300"}, {2, "000007", "1501", "A", "200"},
                          {3, "000007", "1501", "D", "50"},  {4, "000007", "2601", "A", "70"},
                          {5, "ZZBANCA", "1501", "A", "90"}};
    for (const Line& l : lines)
        c().execute(QStringLiteral("INSERT INTO MovCoDetConti (DTCEser, dtcidconti, DTCProg, dtcContoDare, dtcContoAvere, "
                                   "dtcsegno, dtcImporto) VALUES (1, 35, ?, ?, ?, ?, ?)"),
                    {Value(l.row), Value(l.debit), Value(l.credit), Value(l.sign), Value(M(l.amount))});
    ASSERT_EQ(CreaScadenze(db.context(), 1, 35, 0, 1), 0);
    db::Recordset h = c().query(QStringLiteral("SELECT * FROM Scadenze WHERE NumReg = 35"));
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h.text("Tipo"), QStringLiteral("C"));
    EXPECT_EQ(h.text("CodAnag"), QStringLiteral("000007"));
    EXPECT_EQ(h.text("CodPag"), QStringLiteral("RB30FM"));
    EXPECT_EQ(h.text("CodVal"), QStringLiteral("EUR"));
    EXPECT_EQ(h.text("CodAgente"), QStringLiteral("AG1"));
    EXPECT_EQ(h.text("CodBanca"), QStringLiteral("BK1"));
    EXPECT_EQ(h.money("TotImp"), M("500"));
    EXPECT_EQ(h.money("TotIVA"), Money());
    EXPECT_EQ(h.money("TotScad"), M("500"));
    db::Recordset r = c().query(QStringLiteral("SELECT Tipo, DataScad, Importo FROM ScadRighe"));
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.text("Tipo"), QStringLiteral("RB"));
    // With no document date, the due date comes from the registration's 20 January, moved on and
    // brought to the end of February.
    EXPECT_EQ(r.dateTime("DataScad").date(), QDate(2026, 2, 28));
    EXPECT_EQ(r.money("Importo"), M("500"));
}

TEST_P(Generation, CounterFailureLeavesTheOldDueDates) {
    db.storeDocument({1, QDate(2026, 1, 15), "RB3060", {{"1", "1000", "22"}}});
    ASSERT_EQ(generate(1), 0);
    // Settling the first instalment gives the old due dates something a rebuild would lose, so the
    // final comparison can tell kept rows from new ones.
    settleFirst(1);
    const Lines before = db.instalments(1);
    // The next number cannot be stored.
    if (GetParam() == db::Engine::SQLite)
        c().execute(QStringLiteral("CREATE TRIGGER NoMoreNumbers BEFORE UPDATE ON Contatori WHEN NEW.CTUltimoNumero > 2 "
                                   "BEGIN SELECT RAISE(ABORT, 'no more numbers'); END"));
    else
        c().execute(QStringLiteral("ALTER TABLE Contatori ADD CONSTRAINT NoMoreNumbers CHECK (CTUltimoNumero <= 2)"));
    // The limit set above bears on the stored counter value, and the next generation has to write
    // one greater than 2. That failure is reported in one message.
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_NE(generate(1), 0);
    EXPECT_EQ(prompter.asked().size(), 1u);
    // Taking the number fails as part of the same operation that replaces the due dates, so
    // registration 1 and its settled instalment must still be there.
    EXPECT_EQ(db.registration(1), 1);
    EXPECT_EQ(db.instalments(1), before);
}

VELMARP_ON_BOTH_ENGINES(Generation);

}  // namespace
}  // namespace velmarp::collections
