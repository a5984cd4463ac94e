// The collect run: the spread of a collected amount over the documents, the
// invoice lines at collection, the accounting posting, and the run itself
// (invoice through the documents run, settlement, state, movement) in one
// transaction that leaves nothing behind when it fails or when another
// workstation collected the same documents first.

#include <gtest/gtest.h>

#include "CollectionInvoiceRun.h"
#include "calc/AmountMath.h"
#include "calc/StoredDocumentCalc.h"
#include "collect/CollectRun.h"
#include "collect/CollectionActions.h"
#include "collect/CollectionInvoiceLines.h"
#include "core/AppError.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "editor/DocumentDelete.h"
#include "types/DocumentType.h"
#include "services/DocumentsRunFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"

namespace velmarp::collections {
namespace {

using test::D;
using test::M;

// --- Allocation ---------------------------------------------------------------

struct AllocationCase {
    const char* name;
    // The sign tells the kind of document: a negative residual is a credit note, which adds to the
    // money to spread instead of using it up.
    std::vector<const char*> residuals;  // signed
    std::vector<bool> processable;       // empty: all
    const char* confirmed;
    std::vector<const char*> applied;    // "-" for a document not reached
};

// Credit notes are used in full wherever they stand in the list, and their value is added to the
// money confirmed: with 50 confirmed and a note of -30, 80 go to the document of 100, and 80 - 30
// is the 50 confirmed. With nothing confirmed the document still takes the 30. Money beyond the
// residuals is placed nowhere.
TEST(CollectionAllocation, AppliedAmountsAddUpToTheAmountConfirmed) {
    const AllocationCase cases[] = {
        {"paid off with a credit note", {"100", "-30"}, {}, "70", {"100", "-30"}},
        {"advance with a credit note", {"100", "-30"}, {}, "50", {"80", "-30"}},
        {"credit note listed first", {"-30", "100"}, {}, "50", {"-30", "80"}},
        {"excess recorded nowhere", {"100", "50"}, {}, "200", {"100", "50"}},
        {"no cash left for the last", {"100", "50"}, {}, "100", {"100", "-"}},
        {"second in part", {"100", "50"}, {}, "120", {"100", "20"}},
        {"unprocessable document takes nothing", {"100", "50"}, {false, true}, "60", {"-", "50"}},
        {"zero confirmed uses the credit note", {"100", "-30"}, {}, "0", {"30", "-30"}},
    };
    for (const AllocationCase& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<CollectionEntry> entries;
        for (size_t i = 0; i < k.residuals.size(); ++i) {
            CollectionEntry e;
            e.residuo = M(k.residuals[i]);
            // Total and residual are equal, as for documents on which nothing has been collected
            // yet.
            e.totale = e.residuo;
            e.processable = k.processable.empty() || k.processable[i];
            entries.push_back(e);
        }
        // The spread is written into the entries themselves, in applied and reached.
        AllocateCollection(entries, M(k.confirmed));
        Money sum, residuals;
        for (size_t i = 0; i < entries.size(); ++i) {
            // A document that gets nothing must also be marked as not reached, since a zero alone
            // would not tell it from one that was dealt with.
            if (std::string(k.applied[i]) == "-") {
                EXPECT_FALSE(entries[i].reached) << i;
                EXPECT_TRUE(entries[i].applied.isZero()) << i;
                continue;
            }
            EXPECT_TRUE(entries[i].reached) << i;
            EXPECT_EQ(entries[i].applied, M(k.applied[i])) << i;
            sum += entries[i].applied;
        }
        residuals = ResidualTotal(entries);
        // This ties the two functions together. With 60 confirmed, a document of 100 that cannot
        // be processed and one of 50, the applied sum is 50, so ResidualTotal must leave the first
        // one out; counting it would give a minimum of 60.
        EXPECT_EQ(sum, std::min(M(k.confirmed), residuals));
    }
}

// The mode comes from three amounts. Applied equal to the residual and to the total is the whole
// document; equal to a residual smaller than the total it is the balance, as with 720 left of
// 1,220; less than the residual it is an advance.
TEST(CollectionAllocation, InvoiceModeFollowsTheAppliedAmount) {
    CollectionEntry e;
    e.totale = M("1220");
    e.residuo = M("1220");
    e.applied = M("1220");
    EXPECT_EQ(e.invoiceMode(), CollectionInvoiceMode::Whole);
    e.residuo = M("720");
    e.applied = M("720");
    EXPECT_EQ(e.invoiceMode(), CollectionInvoiceMode::Balance);
    e.applied = M("100");
    EXPECT_EQ(e.invoiceMode(), CollectionInvoiceMode::Advance);
    // A residual converted from another currency to four places, paid to the cent.
    e.residuo = M("471.6204");
    // 471.62 is 0.0004 short of the residual. No payment in cents could meet the four places
    // exactly, so it closes the document.
    e.applied = M("471.62");
    EXPECT_EQ(e.invoiceMode(), CollectionInvoiceMode::Balance);
    // Now the gap is half a cent, which rounds up to 471.63. The payment is a cent short and stays
    // an advance.
    e.residuo = M("471.6250");
    EXPECT_EQ(e.invoiceMode(), CollectionInvoiceMode::Advance);
}

// --- The company -----------------------------------------------------------

struct NoteRow {
    // The rows below are written as positional lists such as {"CPA", 2, "40", "22", "0"}, so a
    // member added or moved here shifts the values of each of them.
    const char* articolo = "ONO";
    // In these tests 0 is used for fees, 1 for expenses and 2 for the contribution row.
    int tipoZaru = 0;
    // Rows are stored with quantity 1, so the price is also the row's amount.
    const char* prezzo = "1000";
    const char* aliquota = "22";
    const char* aliqRit = "20";
    const char* impEvaso = "0";  // what an invoice made from the note billed of the row
    const char* codRit = "RA";   // withholding by its code ("RA" on the whole fee)
    const char* codIva = "22";
};

// Procedure "2" (PROF into FATT) of the documents-run company, with the
// contribution article "CPA" at 4 %, pro-forma notes keeping withholding and
// contribution, the collection causal "INC" (credit on the clients' control
// account, debit on the bank) and the payment terms "BB" of invoices made at
// collection; the collect run's documents run through the program's seam.
class CollectCompany : public test::TestHost {
public:
    explicit CollectCompany(db::Engine engine) : db(engine), docs(db) {
        db::Connection& c = db.connection();
        // PROF is switched to keep withholding, contribution and the amounts billed of its rows.
        // The notes' totals and the balances after an advance rest on these flags.
        c.execute(QStringLiteral("UPDATE TipiDoc SET GestioneRit = ?, GestioneCPA = ?, RichiediEvasione = ? "
                                 "WHERE Codice = 'PROF'"),
                  {Value(true), Value(true), Value(true)});
        c.execute(QStringLiteral("UPDATE Ditta SET CodPagEff = 'BB', TipoGestioneIncassi = 'PF', "
                                 "DtContoClienti = '0301001', DtContoFornitori = '1401001'"));
        c.execute(QStringLiteral("INSERT INTO TabCauCont (CodCauCont, DesCauCont, ckvaincassofattura) "
                                 "VALUES ('INC', 'Incasso fattura', ?)"),
                  {Value(true)});
        // One 'CA' row and one 'CD' row give a credit and a debit of the same amount for each
        // document, which is what makes the movement balance.
        c.execute(QStringLiteral("INSERT INTO TbCausGui (CodiceCausaleGuidata, ProgressivoCauGui, CodiceCauGui, "
                                 "TipoCauGui) VALUES ('INC', 1, '0301001', 'CA'), ('INC', 2, '0501002', 'CD')"));
        // sng1 is the rate and dbl3 the percentage of the fee spared: 20 on the remaining 50 %
        // takes 10 % of the whole fee, 100 out of 1,000.
        c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, sng1, dbl3) VALUES ('RI', 'RH', ?, ?)"),
                  {Value(D("20")), Value(D("50"))});
        // The run takes its settings as an argument, so they repeat what was just written to
        // Ditta. Change one and the other has to follow.
        settings.codPagEff = QStringLiteral("BB");
        settings.category = QStringLiteral("PF");
        settings.accounts = {QStringLiteral("0301001"), QStringLiteral("1401001"), QStringLiteral("EUR")};
    }

    // A note of the client with its rows and one instalment per amount
    // (company currency); answers the account's document row (Scadenze.IDRec).
    long long note(const QString& client, long long numDoc, const std::vector<NoteRow>& rows,
                   const std::vector<const char*>& instalments) {
        db::Connection& c = db.connection();
        // Note 1 is stored under number 101, note 2 under 102 and so on. Many tests name the notes
        // by these numbers in their SQL, so the offset is part of the helper's contract.
        const long long numero = 100 + numDoc;
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, "
                                 "DataReg, Causale, Deposito, Stato, TipoControparte, Contropartita, CodPag, CodVal, "
                                 "Cambio) VALUES (1, ?, 'PROF', '', ?, ?, ?, 'VEN', '000', 0, 'C', ?, 'RD', 'EUR', ?)"),
                  {Value(numero), Value(numDoc), Value(LocalDateTime(QDate(2026, 3, int(numDoc)))),
                   Value(LocalDateTime(QDate(2026, 3, 1))), Value(client), Value(D("1"))});
        long long riga = 0;
        for (const NoteRow& r : rows) {
            const Money imp = M(r.prezzo);
            // The values form a braced list, which C++ evaluates from left to right: ++riga has
            // taken effect by the time the description "Riga %1" reads riga. A row with something
            // already billed is stored in state 7, the others in state 0.
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, "
                                     "Deposito, Causale, Articolo, Descrizione, UM, Quantita, Costounitario, PrzNetto, "
                                     "CodIVA, Aliquota, CodRit, AliqRit, TipoZaru, TotImp, c_TotImp, c_Prz, ImpEvaso, Qte, Qtp) "
                                     "VALUES (1, ?, ?, 'PROF', ?, '000', 'VEN', ?, ?, 'NR', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                     "?, ?, ?, 0, 0)"),
                      {Value(numero), Value(++riga), Value(M(r.impEvaso).isZero() ? 0 : 7), Value(r.articolo),
                       Value(QStringLiteral("Riga %1").arg(riga)), Value(D("1")), Value(D(r.prezzo)), Value(D(r.prezzo)),
                       // Only a row that withholds carries the withholding code, as the editor writes it.
                       Value(r.codIva), Value(D(r.aliquota)), Value(D(r.aliqRit).isZero() ? "" : r.codRit),
                       Value(D(r.aliqRit)), Value(r.tipoZaru), Value(imp), Value(imp),
                       Value(D(r.prezzo)), Value(M(r.impEvaso))});
        }
        // What the rows were billed, by an invoice made from the note whose rows name them.
        riga = 0;
        // A second pass records the invoice behind impEvaso. Note 101 gets one invoice numbered
        // 901, made when the first billed row is met, with a line for each billed row that points
        // back to it by year, number and row. The amount billed thus stands in two places, in the
        // note's row and in the invoice's line.
        for (const NoteRow& r : rows) {
            // The counter moves before the row can be skipped, so RifNumRiga names the right row
            // even when an earlier one was never billed.
            ++riga;
            if (M(r.impEvaso).isZero()) continue;
            if (c.query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"),
                        {Value(numero + 800)})
                    .isEmpty())
                c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, Stato) VALUES (1, ?, 'FATT', 0)"),
                          {Value(numero + 800)});
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, c_TotImp, "
                                     "RifEsercizio, RifNumero, RifNumRiga) VALUES (1, ?, ?, 'FATT', ?, 1, ?, ?)"),
                      {Value(numero + 800), Value(riga), Value(M(r.impEvaso)), Value(numero), Value(riga)});
        }
        // The amount owed is the sum of the instalments passed in and is not worked out from the
        // rows. A caller that wants the two to agree gives the figure itself: 1,000 of fee with 4
        // % contribution, 22 % VAT and 20 % withholding leaves 1,068.80.
        Money total;
        for (const char* a : instalments) total += M(a);
        c.execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag, CodVal, Cambio, "
                                 "TotScad, c_TotScad, DataDoc, NumDoc, Documento) "
                                 "VALUES (1, ?, ?, 'C', ?, 'EUR', ?, ?, ?, ?, ?, ?)"),
                  {Value(numero), Value(numero), Value(client), Value(D("1")), Value(total), Value(total),
                   Value(LocalDateTime(QDate(2026, 3, int(numDoc)))), Value(numDoc),
                   Value(QStringLiteral("PROF n. %1").arg(numDoc))});
        int n = 0;
        // Each instalment starts unpaid and not settled. The list is again evaluated from left to
        // right, so ++n numbers the instalment before n sets the day it falls due.
        for (const char* a : instalments)
            c.execute(QStringLiteral("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, Importo, "
                                     "c_Importo, Pagato, c_Pagato, CodVal, Cambio, flg1, Lng1) "
                                     "VALUES (1, ?, ?, 'RD', ?, ?, ?, 0, 0, 'EUR', ?, ?, 0)"),
                      {Value(numero), Value(++n), Value(LocalDateTime(QDate(2026, 4, n))), Value(M(a)), Value(M(a)),
                       Value(D("1")), Value(false)});
        return c.query(QStringLiteral("SELECT IDRec FROM Scadenze WHERE Esercizio = 1 AND Numero = ?"), {Value(numero)})
            .integer(QStringLiteral("IDRec"));
    }

    // The plan holds the entries as loaded, with no amount spread over them yet. PrepareCollection
    // has to run on it before ExecuteCollection.
    CollectPlan plan(const std::vector<long long>& ids, const CollectChoices& choices) {
        CollectPlan p;
        p.client = QStringLiteral("C1");
        p.entries = LoadCollectionEntries(db.connection(), ids);
        p.choices = choices;
        return p;
    }

    std::optional<std::vector<host::CollectionSource>> SelectCollectionSources(
        const documents::DocumentContext& context, const QString& procedure, const std::vector<long long>& ids,
        const QDateTime& date, QString* refusal) override {
        return SelectCollectionSourcesByDocumentsRun(context, procedure, ids, date, refusal);
    }
    std::optional<host::CollectionInvoice> GenerateCollectionInvoice(
        const documents::DocumentContext& context, const host::CollectionInvoiceRequest& request) override {
        if (failGeneration) throw AppError(-1, QStringLiteral("generazione interrotta"));
        return GenerateCollectionInvoiceByDocumentsRun(context, request);
    }

    long long count(const char* sql) { return db.count(QString::fromLatin1(sql)); }

    // The text takes in the full contents of the instalments and the accounting tables after what
    // RunSnapshot gives. Each query has a fixed order, so equal contents give equal text, and
    // SELECT * makes a change in any column show.
    QString snapshot() {
        QString text = test::RunSnapshot(db.connection());
        for (const char* sql : {"SELECT * FROM ScadRighe ORDER BY IDRec", "SELECT * FROM MovCoTestata ORDER BY MCNumero",
                                "SELECT * FROM MovimentiContabili ORDER BY ID", "SELECT * FROM MovCoDetConti ORDER BY dtcidconti, DTCProg"}) {
            db::Recordset r = db.connection().query(QString::fromLatin1(sql));
            text += QString::fromLatin1(sql) + QLatin1Char('\n');
            for (; !r.eof(); r.moveNext()) {
                for (int i = 0; i < r.fieldCount(); ++i) text += r.value(i).toText() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

    // db comes first because docs and the constructor's statements work on it, and members are
    // destroyed in reverse order.
    test::ServicesDatabase db;
    test::DocumentsRunCompany docs;
    CollectSettings settings;
    bool failGeneration = false;
};

// Procedure and causal are filled in even when generate or post is off, so a test that switches
// one off also shows that its code is then not used. The date, 30 June 2026, lies in the company's
// fiscal year.
CollectChoices Choices(const char* amount, bool generate, bool post, bool group = false) {
    CollectChoices ch;
    ch.date = QDate(2026, 6, 30);
    ch.amount = M(amount);
    ch.notes = QStringLiteral("Bonifico");
    ch.generate = generate;
    ch.procedure = QStringLiteral("2");
    ch.post = post;
    ch.causal = QStringLiteral("INC");
    ch.group = group;
    return ch;
}

// --- Invoice lines ----------------------------------------------------------

class CollectionLines : public ::testing::TestWithParam<db::Engine> {
protected:
    CollectCompany company{GetParam()};

    // The lines are built for the document of year 1 numbered 101, so a test has to create its
    // note as number 1. The amount and the mode are passed directly, without an allocation, which
    // lets a test pair an amount with a mode that the run itself would not choose.
    std::vector<host::CollectionInvoiceLine> build(const char* amount, CollectionInvoiceMode mode) {
        std::vector<host::CollectionInvoiceLine> lines;
        BuildCollectionInvoiceLines(company.db.connection(), {{{{1, 101, true}}, M(amount), mode}}, 2,
                                    documents::ReadContributionService(company.db.connection()), lines);
        return lines;
    }
};

// The fee is 1,000 at 22 % VAT and 20 % withholding.
const NoteRow kFee{};
// 40 is 4 % of that fee. It bears VAT but no withholding.
const NoteRow kContribution{"CPA", 2, "40", "22", "0"};

TEST_P(CollectionLines, AnAdvanceIsTheTaxableShareWithItsContribution) {
    company.note("C1", 1, {kFee, kContribution}, {"1068.80"});
    // 1,000.00 fee at 22 % VAT, 4 % contribution, 20 % withholding: factor 1.0688.
    const auto lines = build("534.40", CollectionInvoiceMode::Advance);
    // 534.40 / 1.0688 is 500.00 of fee, and 4 % of that is the 20.00 of contribution. The money is
    // turned back into a taxable amount; it is not billed as it stands.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].numRiga, 1);
    EXPECT_EQ(lines[0].descrizione, QStringLiteral("Riga 1 (Acconto)"));
    EXPECT_EQ(lines[0].totImp, M("500"));
    // The state tells the kind of line: 1 for an advance as here, -1 for a row copied whole, -2
    // for a row billed by a balance and -3 for the deduction of what was paid before.
    EXPECT_EQ(lines[0].state, 1);
    EXPECT_EQ(lines[1].numRiga, 2);
    EXPECT_EQ(lines[1].articolo, QStringLiteral("CPA"));
    EXPECT_EQ(lines[1].totImp, M("20"));
    EXPECT_EQ(lines[1].state, 1);
}

TEST_P(CollectionLines, ABalanceAfterAnAdvanceDeductsTheAdvancesPaid) {
    NoteRow fee = kFee;
    // Half of the fee and half of the contribution are recorded as billed, as an advance of 534.40
    // would leave them.
    fee.impEvaso = "500";
    NoteRow contribution = kContribution;
    contribution.impEvaso = "20";
    company.note("C1", 1, {fee, contribution}, {"1068.80"});
    const auto lines = build("534.40", CollectionInvoiceMode::Balance);
    ASSERT_EQ(lines.size(), 3u);
    // The fee appears in full and the advance is taken off by a line of its own: 1,000 - 500
    // leaves 500 to bill.
    EXPECT_EQ(lines[0].totImp, M("1000"));
    EXPECT_EQ(lines[0].state, -2);
    EXPECT_EQ(lines[1].descrizione, QStringLiteral("(Acconti già versati)"));
    EXPECT_EQ(lines[1].totImp, M("-500"));
    EXPECT_EQ(lines[1].state, -3);
    EXPECT_FALSE(lines[1].review);
    // The contribution has no deduction line. It comes already reduced, 40 less the 20 billed, so
    // the two kinds of row show their advance in different ways.
    EXPECT_EQ(lines[2].totImp, M("20"));
    EXPECT_EQ(lines[2].state, -2);
}

// A balance bills what the rows leave to bill and nothing more: the cents by
// which the money differs from them (534.43 for 534.40) are billed by no line.
TEST_P(CollectionLines, ABalanceBillsWhatTheRowsLeaveAndNoCentsMore) {
    NoteRow fee = kFee;
    fee.impEvaso = "500";
    company.note("C1", 1, {fee}, {"1068.80"});
    const auto lines = build("534.43", CollectionInvoiceMode::Balance);
    ASSERT_EQ(lines.size(), 2u);
    // The two lines net to 500, worth 534.40 with contribution and tax. The other 0.03 of the
    // money appears nowhere.
    EXPECT_EQ(lines[0].totImp, M("1000"));
    EXPECT_EQ(lines[1].totImp, M("-500"));
    // Nothing billed: the invoice that billed the advance deleted.
    company.db.connection().execute(QStringLiteral("DELETE FROM MovimentiMagazzino WHERE RifNumero <> 0"));
    // The note's own row still says 500 billed, yet a single line comes back, the fee with no
    // deduction. What has been billed is therefore taken from the invoice lines that point to the
    // note, not from its ImpEvaso.
    EXPECT_EQ(build("1068.83", CollectionInvoiceMode::Balance).size(), 1u);
}

// A contribution row is never billed as an ordinary row: the money goes on to
// the expense after it (1,100.00 − 1,068.80 = 31.20), and the contribution
// is billed once, on the fee billed, its line where the note keeps its row.
TEST_P(CollectionLines, TheMoneyPassesTheContributionRowOnToTheRowsAfterIt) {
    company.note("C1", 1, {kFee, kContribution, {"SPE", 1, "100", "0", "0"}}, {"1168.80"});
    const auto lines = build("1100", CollectionInvoiceMode::Advance);
    // Each line is put into one text, so a failure prints row, description and amount together.
    std::vector<QString> billed;
    for (const host::CollectionInvoiceLine& l : lines)
        billed.push_back(QStringLiteral("%1 %2 %3").arg(l.numRiga).arg(l.descrizione, l.totImp.toItalian(2, false)));
    // The fee and its contribution use up 1,068.80. The expense bears neither VAT nor withholding,
    // so the 31.20 left buys exactly 31.20 of it. The contribution line has an empty description,
    // hence the two blanks, and stands second as in the note although its amount follows from the
    // fee.
    EXPECT_EQ(billed, (std::vector<QString>{"1 Riga 1 1000,00", "2  40,00", "3 Riga 3 (Acconto) 31,20"}));
}

TEST_P(CollectionLines, WholeModeCopiesEveryOpenRowWhateverTheAmount) {
    company.note("C1", 1, {kFee, kContribution, {"SPE", 1, "0", "0", "0"}}, {"1068.80"});
    // An amount of 1 is passed on purpose: in this mode the rows are copied and the money plays no
    // part.
    const auto lines = build("1", CollectionInvoiceMode::Whole);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].totImp, M("1000"));
    EXPECT_EQ(lines[0].state, -1);
    EXPECT_TRUE(lines[2].totImp.isZero());
    // A row of zero is copied too and marked for review instead of being dropped.
    EXPECT_TRUE(lines[2].review);  // it names an article
}

TEST_P(CollectionLines, AFactorNotAboveZeroStopsNamingTheRow) {
    // With no VAT and 120 % withheld, each unit of fee leaves less than nothing to collect.
    // Dividing the money by such a factor would give a negative taxable amount, so the build
    // stops.
    company.note("C1", 1, {{"ONO", 0, "100", "0", "120"}}, {"100"});
    // The exception is caught by hand because its row number and message are checked as well. FAIL
    // covers the case in which nothing is thrown.
    try {
        build("50", CollectionInvoiceMode::Advance);
        FAIL() << "no error";
    } catch (const CollectionLineError& e) {
        EXPECT_EQ(e.numRiga, 1);
        EXPECT_TRUE(e.message().contains(QStringLiteral("riga 1")));
    }
}

// "RH" withholds 20 % on half the fee: with the contribution and VAT a fee
// of 1,000.00 leaves 1,000 × (1.04 × 1.22 − 0.10) = 1,168.80 to collect.
TEST_P(CollectionLines, ACodeSparingPartOfTheFeeLowersTheShareWithheld) {
    // With "RA" the factor is 1.0688 and 534.40 buys 500 of fee; with "RH" it is 1.1688 and 584.40
    // buys the same 500. Using the full rate for "RH" would bill too much fee for the money, about
    // 546.78.
    struct Case {
        const char* name;
        const char* codRit;
        const char* impEvaso;
        CollectionInvoiceMode mode;
        const char* amount;
        std::vector<const char*> taxables;
    } cases[] = {
        {"advance, whole fee withheld", "RA", "0", CollectionInvoiceMode::Advance, "534.40", {"500", "20"}},
        {"advance, half the fee withheld", "RH", "0", CollectionInvoiceMode::Advance, "584.40", {"500", "20"}},
        {"balance after an advance, no cents left", "RH", "500", CollectionInvoiceMode::Balance, "584.40",
         {"1000", "-500", "20"}},
        {"whole", "RH", "0", CollectionInvoiceMode::Whole, "1", {"1000", "40"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // build reads note 101 each time, so the previous case's note and the invoice behind it
        // are cleared before the next one is written under the same number.
        company.db.connection().execute(QStringLiteral("DELETE FROM MovimentiMagazzino"));
        company.db.connection().execute(QStringLiteral("DELETE FROM ScadRighe"));
        company.db.connection().execute(QStringLiteral("DELETE FROM Scadenze"));
        company.db.connection().execute(QStringLiteral("DELETE FROM MovMagTestata"));
        NoteRow fee = kFee;
        fee.codRit = k.codRit;
        fee.impEvaso = k.impEvaso;
        // The contribution collected with the fee's advance, as the note records it.
        NoteRow contribution = kContribution;
        // The contribution counts as billed only when the fee was: 20 is 4 % of the 500 advanced.
        contribution.impEvaso = M(k.impEvaso).isZero() ? "0" : "20";
        company.note("C1", 1, {fee, contribution}, {"1168.80"});
        std::vector<QString> taxables;
        for (const host::CollectionInvoiceLine& l : build(k.amount, k.mode)) taxables.push_back(l.totImp.toItalian(2, false));
        std::vector<QString> expected;
        for (const char* t : k.taxables) expected.push_back(M(t).toItalian(2, false));
        EXPECT_EQ(taxables, expected);
    }
}

VELMARP_ON_BOTH_ENGINES(CollectionLines);

// --- Posting ------------------------------------------------------------------

class CollectionPostingTest : public ::testing::TestWithParam<db::Engine> {
protected:
    CollectCompany company{GetParam()};
};

TEST_P(CollectionPostingTest, OneLinePerDocumentAndGuidedRowThatBalances) {
    company.note("C1", 1, {kFee}, {"500"});
    company.note("C1", 2, {kFee}, {"300"});
    company.note("C1", 3, {kFee}, {"200"});
    // Three documents are posted in one call, in the order given. The call is made directly and
    // not through the run, so no instalment is settled and the amounts are simply those listed
    // here.
    const PostedMovement m = PostCollectionMovement(
        company.db.context().documents, company.settings.accounts, QDate(2025, 12, 20), QStringLiteral("INC"),
        QStringLiteral("C1"), {{1, 101, M("500")}, {1, 102, M("300")}, {1, 103, M("200")}}, 0, 0);
    EXPECT_EQ(m.esercizio, 1);  // the current fiscal year, whatever the date
    EXPECT_EQ(m.numero, 1);
    db::Connection& c = company.db.connection();
    std::vector<QString> lines;
    // The lines are read in the order of their progressive number and compared as text. That fixes
    // the order too: for each document the credit to the client, then the debit to the bank.
    c.forEachRow(QStringLiteral("SELECT MOVProgressivo, MOVTipoConto, MOVCodiceConto, MOVSegno, MovImportoDare, "
                                "MovImportoAvere, MOVDesCausale, MOVDocumentoNumero FROM MovimentiContabili "
                                "ORDER BY MOVProgressivo"),
                 {}, [&](const db::RowView& v) {
                     lines.push_back(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                                         .arg(v.value(0).toInt())
                                         .arg(db::TextOf(v.value(1)), db::TextOf(v.value(2)), db::TextOf(v.value(3)),
                                              db::MoneyOf(v.value(4)).toItalian(), db::MoneyOf(v.value(5)).toItalian(),
                                              db::TextOf(v.value(6)), db::TextOf(v.value(7))));
                     return true;
                 });
    // The 'CA' row names the clients' control account 0301001, but the line goes to client C1 with
    // type C. The bank account is not a control account and stays as it is, with type O. Each pair
    // carries its own document's number in both the description and the document column.
    const std::vector<QString> expected = {
        "1 C C1 A 0,00 500,00 PROF 1 - Incasso fattura 1", "2 O 0501002 D 500,00 0,00 PROF 1 - Incasso fattura 1",
        "3 C C1 A 0,00 300,00 PROF 2 - Incasso fattura 2", "4 O 0501002 D 300,00 0,00 PROF 2 - Incasso fattura 2",
        "5 C C1 A 0,00 200,00 PROF 3 - Incasso fattura 3", "6 O 0501002 D 200,00 0,00 PROF 3 - Incasso fattura 3",
    };
    EXPECT_EQ(lines, expected);
    // The detail keeps the control account that the client's line gave up: C1 on one side and
    // 0301001 on the other. The bank's line stands for no other account, so its second field is
    // null.
    db::Recordset detail = c.query(QStringLiteral("SELECT dtcContoDare, dtcContoAvere, dtcsegno, dtcImporto "
                                                  "FROM MovCoDetConti WHERE DTCProg IN (1, 2) ORDER BY DTCProg"));
    EXPECT_EQ(detail.text("dtcContoDare"), QStringLiteral("C1"));
    EXPECT_EQ(detail.text("dtcContoAvere"), QStringLiteral("0301001"));
    detail.moveNext();
    EXPECT_EQ(detail.text("dtcContoDare"), QStringLiteral("0501002"));
    EXPECT_TRUE(detail.value(QStringLiteral("dtcContoAvere")).isNull());
    // Three documents share one header; a movement for each would count 3.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovCoTestata WHERE MCDesCausale = 'Incasso fattura'"), 1);
}

TEST_P(CollectionPostingTest, AMovementThatDoesNotBalanceIsNotKept) {
    company.note("C1", 1, {kFee}, {"500"});
    // Without its 'CD' row the causal produces a credit of 500 and no debit.
    company.db.connection().execute(QStringLiteral("DELETE FROM TbCausGui WHERE TipoCauGui = 'CD'"));
    // The count of guided rows already tells that the causal cannot balance; the posting below is
    // tried all the same, to show that it refuses by itself.
    EXPECT_FALSE(CountGuidedRows(company.db.connection(), QStringLiteral("INC")).balances());
    EXPECT_THROW(PostCollectionMovement(company.db.context().documents, company.settings.accounts, QDate(2026, 6, 30),
                                        QStringLiteral("INC"), QStringLiteral("C1"), {{1, 101, M("500")}}, 0, 0),
                 AppError);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovCoTestata"), 0);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovimentiContabili"), 0);
    // The movement's counter must not have moved either, or the refused posting would leave a gap
    // in the numbering.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM Contatori WHERE CTQuale = 'MVCO' AND CTUltimoNumero > 0"), 0);
}

VELMARP_ON_BOTH_ENGINES(CollectionPostingTest);

// --- The run -----------------------------------------------------------------

class CollectRunTest : public ::testing::TestWithParam<db::Engine> {
protected:
    CollectCompany company{GetParam()};
    test::ScriptedPrompter prompts;
};

// The selection is read in its own order, a document once, whatever rows
// name it; rows that name no document and documents already covered are
// left out, and each residual is what its own instalments leave open.
TEST_P(CollectRunTest, EntriesKeepTheSelectionsOrderOnceEachWithTheirOwnResiduals) {
    const long long a = company.note("C1", 1, {kFee}, {"300", "768.80"});
    const long long b = company.note("C1", 2, {kFee}, {"500"});
    const long long c = company.note("C1", 3, {kFee}, {"200", "100"});
    db::Connection& db = company.db.connection();
    // The one instalment of note 102 is flagged settled with nothing paid on it. The flag alone
    // makes the note count as covered.
    db.execute(QStringLiteral("UPDATE ScadRighe SET flg1 = ? WHERE Numero = 102"), {Value(true)});
    // 300 less the 100 paid leaves 200, and with the second instalment of 768.80 the residual is
    // 968.80.
    db.execute(QStringLiteral("UPDATE ScadRighe SET c_Pagato = ? WHERE Numero = 101 AND NRata = 1"), {Value(M("100"))});
    // Note 3 is named twice and comes first, 999999 names nothing, and b is covered. What is left
    // is 103 and then 101, in the order selected and not in that of the numbers.
    const std::vector<CollectionEntry> entries = LoadCollectionEntries(db, {c, a, c, 999999, b});
    std::vector<QString> seen;
    for (const CollectionEntry& e : entries)
        seen.push_back(QStringLiteral("%1 %2").arg(e.numero).arg(e.residuo.toItalian(2, false)));
    EXPECT_EQ(seen, (std::vector<QString>{"103 300,00", "101 968,80"}));
}

TEST_P(CollectRunTest, EachDocumentInvoicedSettledLinkedAndPosted) {
    const long long a = company.note("C1", 1, {kFee}, {"1068.80"});  // 1,000 + 4 % + 22 % − 20 %
    const long long b = company.note("C1", 2, {kFee}, {"534.40", "534.40"});
    // 1,603.20 is 1,068.80 for the first note and 534.40 for the second, which is half of it and
    // exactly its first instalment.
    CollectPlan plan = company.plan({a, b}, Choices("1603.20", true, true));
    ASSERT_TRUE(PrepareCollection(company.db.context().documents, plan));
    const CollectOutcome out = ExecuteCollection(company.db.context().documents, plan, company.settings);
    ASSERT_EQ(out.invoices.size(), 2u);
    ASSERT_EQ(out.movements.size(), 2u);
    db::Connection& c = company.db.connection();
    // The first note whole, the second by its advance of 534.40 on 1,068.80.
    for (const host::CollectionInvoice& inv : out.invoices) {
        db::Recordset h = c.query(QStringLiteral("SELECT TipoDoc, CodPag FROM MovMagTestata WHERE ID = ?"), {Value(inv.id)});
        EXPECT_EQ(h.text("TipoDoc"), QStringLiteral("FATT"));
        EXPECT_EQ(h.text("CodPag"), QStringLiteral("BB"));
    }
    // State 10 means collected in full, 7 collected in part.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovMagTestata WHERE Numero = 101 AND Stato = 10"), 1);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovMagTestata WHERE Numero = 102 AND Stato = 7"), 1);
    // Each note names its invoice.
    for (size_t i = 0; i < 2; ++i) {
        // The note names its invoice by year and register number, while the outcome gives the
        // invoice's ID. The join turns one into the other, and being a left join it still returns
        // the note when the link leads nowhere.
        const db::Recordset note = c.query(QStringLiteral("SELECT n.Link_TipoDoc, n.Link_Esercizio, n.Link_Numero, "
                                                          "f.ID FROM MovMagTestata n LEFT JOIN MovMagTestata f ON "
                                                          "f.Esercizio = n.Link_Esercizio AND f.Numero = n.Link_Numero "
                                                          "WHERE n.Esercizio = 1 AND n.Numero = ?"),
                                           {Value(101 + int(i))});
        EXPECT_EQ(note.text("Link_TipoDoc"), QStringLiteral("FATT")) << i;
        EXPECT_EQ(note.integer("Link_Esercizio"), 1) << i;
        EXPECT_EQ(note.integer("ID"), out.invoices[i].id) << i;
    }
    db::Recordset paid = c.query(QStringLiteral("SELECT Numero, c_Pagato, Lng1, MovCoNumero, Note FROM ScadRighe "
                                                "WHERE c_Pagato <> 0 ORDER BY Numero, NRata"));
    // Two rows, not three: the second instalment of the second note was not reached. The rows come
    // in the order of the notes, so they can be matched with the outcome's invoices and movements
    // by position.
    ASSERT_EQ(paid.recordCount(), 2);
    EXPECT_EQ(paid.money("c_Pagato"), M("1068.80"));
    // Lng1 holds the ID of the invoice made for the payment, and MovCoNumero the number of its
    // movement.
    EXPECT_EQ(paid.integer("Lng1"), out.invoices[0].id);
    EXPECT_EQ(paid.integer("MovCoNumero"), out.movements[0].numero);
    EXPECT_EQ(paid.text("Note"), QStringLiteral("Bonifico"));
    paid.moveNext();
    EXPECT_EQ(paid.money("c_Pagato"), M("534.40"));
    EXPECT_EQ(paid.integer("Lng1"), out.invoices[1].id);
    EXPECT_EQ(paid.integer("MovCoNumero"), out.movements[1].numero);
    // Every movement balances.
    db::Recordset totals = c.query(QStringLiteral("SELECT MOVNumero, SUM(MovImportoDare) AS D, SUM(MovImportoAvere) AS A "
                                                  "FROM MovimentiContabili GROUP BY MOVNumero ORDER BY MOVNumero"));
    // The choices did not ask for grouping, so each note has a movement of its own, and debit and
    // credit are compared movement by movement: a global sum could hide two errors that cancel
    // out.
    ASSERT_EQ(totals.recordCount(), 2);
    for (; !totals.eof(); totals.moveNext()) EXPECT_EQ(totals.money("D"), totals.money("A"));
}

// With "RH" (20 % on half the fee) a note of 1,168.80 to collect: the
// invoice made at collection withholds on the subject part of what it
// invoices, so what it leaves to pay is the amount collected, and the note is
// complete only once all of it is collected.
TEST_P(CollectRunTest, AnInvoiceAtCollectionWithholdsOnTheSubjectPartOfWhatItInvoices) {
    // A case without the fee's figures checks just the state. 1,100 lies between 1,068.80, what
    // full withholding would leave, and the real 1,168.80: a run that withheld on the whole fee
    // would call the note complete, while the right answer is 7.
    struct Case {
        const char* amount;
        const char* feeTaxable;
        const char* feeWithholding;
        int noteState;
    } cases[] = {
        {"1168.80", "1000", "100", 10},
        {"584.40", "500", "50", 7},
        {"1100", nullptr, nullptr, 7},  // more than the whole fee with full withholding would leave
    };
    // The notes of earlier cases stay in the database, so each case takes the next number.
    long long numDoc = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.amount);
        NoteRow fee = kFee;
        fee.codRit = "RH";
        const long long id = company.note("C1", ++numDoc, {fee, kContribution}, {"1168.80"});
        CollectPlan plan = company.plan({id}, Choices(k.amount, true, false));
        ASSERT_TRUE(PrepareCollection(company.db.context().documents, plan));
        const CollectOutcome out = ExecuteCollection(company.db.context().documents, plan, company.settings);
        ASSERT_EQ(out.invoices.size(), 1u);
        db::Connection& c = company.db.connection();
        EXPECT_EQ(company.db.count(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE Numero = ?"),
                                   {Value(100 + numDoc)}),
                  k.noteState);
        if (!k.feeTaxable) continue;
        const db::Recordset h = c.query(QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE ID = ?"),
                                        {Value(out.invoices[0].id)});
        Money total;
        // The totals are worked out again from the invoice's rows, so the figures compared are
        // those of the document's own calculation.
        ASSERT_EQ(documents::RecalcDocTotals(company.db.context().documents, int(h.integer("Esercizio")),
                                             h.integer("Numero"), total),
                  0);
        const db::Recordset inv = c.query(QStringLiteral("SELECT c_Totale, c_TotRit FROM MovMagTestata WHERE ID = ?"),
                                          {Value(out.invoices[0].id)});
        EXPECT_EQ(inv.money("c_TotRit"), M(k.feeWithholding));
        // For half the note: 500 with 4 % and 22 % is 634.40, less 50 withheld is the 584.40
        // collected.
        EXPECT_EQ(inv.money("c_Totale") - inv.money("c_TotRit"), M(k.amount));
        // The row is looked up by 'RH', so this also requires the invoice line to have kept the
        // note's withholding code.
        const db::Recordset row = c.query(QStringLiteral("SELECT c_TotImp, c_TotRit FROM MovimentiMagazzino WHERE "
                                                         "Esercizio = ? AND Numero = ? AND CodRit = 'RH'"),
                                          {h.value(QStringLiteral("Esercizio")), h.value(QStringLiteral("Numero"))});
        EXPECT_EQ(row.money("c_TotImp"), M(k.feeTaxable));
        EXPECT_EQ(row.money("c_TotRit"), M(k.feeWithholding));
    }
}

// Whatever the order of a note's rows and however its money comes, the
// invoices made at its collections bill each row at most once and, once the
// note is collected whole, exactly its rows, its taxable by VAT code (the
// summaries of the invoices against the note's) and the fees subject to
// withholding; its VAT, withholding and what the invoices ask within a cent
// for each invoice, as each invoice works out its own, each advance asking
// its piece within a cent. Notes of fees with withholding (R20) and 4 %
// contribution, expenses excluded from VAT (E15) or at 22 %, fees at 10 %
// (with the contribution at 22 %: a unit of fee then costs 1 + 10 % + 4 % ×
// 1,22 − 20 %); notes whose prices include VAT, each row's amount
// then its gross amount and its taxable taken out of it as the editor does
// (the contribution row's gross is the editor's: its 4 % of the fees' taxable
// with VAT); amounts in pieces, "rest" for the residual proposed.
TEST_P(CollectRunTest, TheInvoicesMadeFromANoteBillItsRowsExactlyOnce) {
    db::Connection& c = company.db.connection();
    // "R20" spares nothing of the fee: 20 % is withheld on all of it.
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, sng1, dbl3) VALUES ('RI', 'R20', ?, ?)"),
              {Value(D("20")), Value(D("0"))});
    // A code that the company already has is left alone; inserting it again could clash with the
    // existing row.
    for (const auto& [code, rate] : {std::pair{"22", "22"}, {"10", "10"}, {"E15", "0"}})
        if (company.db.count(QStringLiteral("SELECT COUNT(*) FROM TabIVA WHERE Codice_IVA = ?"), {Value(code)}) == 0)
            c.execute(QStringLiteral("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES (?, ?, ?)"),
                      {Value(code), Value(code), Value(D(rate))});
    const NoteRow cons{"CONS", 0, "160", "22", "20", "0", "R20"};
    const NoteRow dich{"DICH", 0, "400", "22", "20", "0", "R20"};
    const NoteRow spese{"SPESE", 1, "32.50", "0", "0", "0", "", "E15"};
    // The CPA rows are 4 % of the fees beside them, rounded to the cent: 160 + 400 gives 22.40,
    // and 300 + 250.37 gives 22.01. If a row did not match its fees, the invoices, which work out
    // the contribution from the fee billed, could not add up to the note.
    const struct Layout {
        const char* name;
        std::vector<NoteRow> rows;
        bool vatIncluded = false;
    } layouts[] = {
        {"expense after the contribution", {cons, dich, {"CPA", 2, "22.40", "22", "0"}, spese}},
        {"contribution last", {cons, spese, dich, {"CPA", 2, "22.40", "22", "0"}}},
        {"fees at two rates",
         {{"ONO", 0, "300", "22", "20", "0", "R20"}, {"ONO", 0, "250.37", "10", "20", "0", "R20", "10"},
          {"CPA", 2, "22.01", "22", "0"}, {"SPE", 1, "10", "0", "0", "0", "", "E15"}}},
        {"no withholding, odd cents",
         {{"ONO", 0, "333.33", "22", "0"}, {"CPA", 2, "13.33", "22", "0"}, {"SPE", 1, "0.99", "22", "0"}}},
        {"fees at 10 %, contribution at 22 %",
         {{"ONO", 0, "500", "10", "20", "0", "R20", "10"}, {"ONO", 0, "120.50", "10", "20", "0", "R20", "10"},
          {"CPA", 2, "24.82", "22", "0"}, spese}},
        {"VAT included, fees of one code, expense after the contribution",
         {{"CONS", 0, "97.60", "22", "20", "0", "R20"}, {"CONS", 0, "12.21", "22", "20", "0", "R20"},
          {"DICH", 0, "488.01", "22", "20", "0", "R20"}, {"CPA", 2, "23.91", "22", "0"}, spese},
         true},
        {"VAT included, fees at two rates",
         {{"ONO", 0, "366", "22", "20", "0", "R20"}, {"ONO", 0, "275.41", "10", "20", "0", "R20", "10"},
          {"CPA", 2, "26.85", "22", "0"}, {"SPE", 1, "12.20", "22", "0"}, {"SPE", 1, "10", "0", "0", "0", "", "E15"}},
         true},
        {"VAT included, no withholding, odd cents",
         {{"ONO", 0, "406.66", "22", "0"}, {"ONO", 0, "0.99", "22", "0"}, {"CPA", 2, "16.31", "22", "0"},
          {"SPE", 1, "1.21", "22", "0"}},
         true},
    };
    // The most taken before "rest" is 315.52 + 100 = 415.52. The smallest note leaves a little
    // over 424 to pay, so the last piece always finds something to close. The split that starts at
    // 0.01 tries an advance of a single cent.
    const std::vector<std::vector<const char*>> splits = {
        {"rest"}, {"100", "rest"}, {"315.52", "100", "rest"}, {"0.01", "333.33", "rest"}};
    const Money cent = M("0.01");
    // The taxable of each VAT code in a document's summary.
    const auto summary = [&](long long esercizio, long long numero) {
        // The amounts are added up by VAT code in upper case, so a code written in two ways counts
        // once. The rows belong to the document's ID, hence the join from year and number.
        std::map<std::string, Money> byCode;
        c.forEachRow(QStringLiteral("SELECT x.Codice, x.c_Dbl1 FROM MovMagExt x JOIN MovMagTestata h ON h.ID = x.IDRec "
                                    "WHERE h.Esercizio = ? AND h.Numero = ? AND x.Tipo = 'IVA'"),
                     {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                         byCode[db::TextOf(v.value(0)).toUpper().toStdString()] += db::MoneyOf(v.value(1));
                         return true;
                     });
        return byCode;
    };
    long long numDoc = 0;
    for (const Layout& layout : layouts) {
        for (const std::vector<const char*>& split : splits) {
            SCOPED_TRACE(std::string(layout.name) + ", pieces: " + std::to_string(split.size()));
            const long long numero = 100 + ++numDoc;
            // The single instalment of 1 is a filler. The real amount is known only after the
            // totals have been worked out, and is written over it below.
            const long long id = company.note("C1", numDoc, layout.rows, {"1"});
            if (layout.vatIncluded) {
                // The row's amount is its gross amount, its taxable taken out of it to four places.
                c.execute(QStringLiteral("UPDATE MovMagTestata SET flgIVAIncl = ? WHERE Numero = ?"),
                          {Value(true), Value(numero)});
                // note() stored the price as the taxable amount, which is wrong for a price that
                // includes VAT, so each row is split: 97.60 at 22 % is 80.00 plus 17.60. The VAT
                // is taken as the gross less the taxable, so the two always add up to the gross
                // again.
                for (size_t i = 0; i < layout.rows.size(); ++i) {
                    const Money gross = M(layout.rows[i].prezzo);
                    const Money taxable = documents::TaxablePartOf(gross, D(layout.rows[i].aliquota), Money::places,
                                                                   documents::AmountRounding::HalfUp);
                    c.execute(QStringLiteral("UPDATE MovimentiMagazzino SET TotImp = ?, c_TotImp = ?, TotIVA = ?, "
                                             "c_TotIva = ?, TotRiga = ?, c_TotRiga = ? "
                                             "WHERE Numero = ? AND NumRiga = ?"),
                              {Value(taxable), Value(taxable), Value(gross - taxable), Value(gross - taxable),
                               Value(gross), Value(gross), Value(numero), Value(static_cast<long long>(i + 1))});
                }
            }
            // The note's totals as stored, its instalment what it leaves to pay.
            Money total;
            ASSERT_EQ(documents::RecalcDocTotals(company.db.context().documents, 1, numero, total), 0);
            const db::Recordset note = c.query(
                QStringLiteral("SELECT c_Imposta, c_Totale, c_TotImpRit, c_TotRit FROM MovMagTestata WHERE Numero = ?"),
                {Value(numero)});
            // The client pays the total less what is withheld. Account and instalment are both set
            // to this amount, as the proposal is read from the instalments.
            const Money due = note.money("c_Totale") - note.money("c_TotRit");
            c.execute(QStringLiteral("UPDATE Scadenze SET TotScad = ?, c_TotScad = ? WHERE Numero = ?"),
                      {Value(due), Value(due), Value(numero)});
            c.execute(QStringLiteral("UPDATE ScadRighe SET Importo = ?, c_Importo = ? WHERE Numero = ?"),
                      {Value(due), Value(due), Value(numero)});
            // The rows are read after the recalculation, so the invoices are compared with the
            // amounts as the note finally stores them.
            std::map<long long, Money> rowTaxable;
            c.forEachRow(QStringLiteral("SELECT NumRiga, c_TotImp FROM MovimentiMagazzino WHERE Numero = ?"),
                         {Value(numero)}, [&](const db::RowView& v) {
                             rowTaxable[v.value(0).toInt()] = db::MoneyOf(v.value(1));
                             return true;
                         });
            const std::map<std::string, Money> noteByCode = summary(1, numero);

            // These sums run over all the invoices of one note. The amounts of a single invoice
            // are checked inside the loop, those of the note after it.
            std::map<long long, Money> rowsBilled;
            std::map<std::string, Money> byCode;
            Money vat, subject, withholding, asked, collected, collectedBefore;
            for (const char* piece : split) {
                SCOPED_TRACE(piece);
                CollectOutcome out;
                // The answer is for the message that closes a successful collection.
                prompts.answer(PromptAnswer::Ok);
                // This goes through the complete run, with the callback in the dialog's place. The
                // run loads the note afresh for each piece, so p.amount is what the earlier pieces
                // left open, and "rest" takes exactly that.
                ASSERT_EQ(CollectSelectedDocuments(company.db.context().documents, company.settings,
                                                   QStringLiteral("C1"), {id},
                                                   [&](const CollectProposal& p) {
                                                       const Money amount =
                                                           std::string(piece) == "rest" ? p.amount : M(piece);
                                                       collected += amount;
                                                       // Choices takes its amount as text, so a "0" is
                                                       // passed and then replaced by the Money worked out
                                                       // above.
                                                       CollectChoices ch = Choices("0", true, false);
                                                       ch.amount = amount;
                                                       return std::optional(ch);
                                                   },
                                                   &out),
                          CollectConfirmed);
                ASSERT_EQ(out.invoices.size(), 1u) << prompts.asked().back().text.toStdString();
                const db::Recordset inv = c.query(
                    QStringLiteral("SELECT Esercizio, Numero, c_Imposta, c_Totale, c_TotImpRit, c_TotRit "
                                   "FROM MovMagTestata WHERE ID = ?"),
                    {Value(out.invoices[0].id)});
                vat += inv.money("c_Imposta");
                subject += inv.money("c_TotImpRit");
                withholding += inv.money("c_TotRit");
                // What the invoice asks of the client is its total less the withholding, the
                // figure to hold against the money collected.
                const Money asks = inv.money("c_Totale") - inv.money("c_TotRit");
                asked += asks;
                // An advance asks its piece within the cent of its own VAT; the balance bills what the
                // rows leave, so it also takes back the cents the advances asked beyond their pieces.
                if (std::string(piece) != "rest" || split.size() == 1) {
                    // The callback has already added this piece to collected, so the difference is
                    // the piece itself. A "rest" that is the only piece has no earlier advances to
                    // make up for and is held to the cent as well.
                    EXPECT_LE((asks - (collected - collectedBefore)).abs(), cent)
                        << (asks.toItalian() + " / " + (collected - collectedBefore).toItalian()).toStdString();
                }
                collectedBefore = collected;
                // The lines are assigned to the note's rows by RifNumRiga and added with their
                // sign, so a deduction that names a row lowers what counts as billed of it.
                c.forEachRow(QStringLiteral("SELECT RifNumRiga, c_TotImp FROM MovimentiMagazzino "
                                            "WHERE Esercizio = ? AND Numero = ? AND RifNumRiga <> 0 ORDER BY NumRiga"),
                             {inv.value(QStringLiteral("Esercizio")), inv.value(QStringLiteral("Numero"))},
                             [&](const db::RowView& v) {
                                 rowsBilled[v.value(0).toInt()] += db::MoneyOf(v.value(1));
                                 return true;
                             });
                for (const auto& [code, taxable] :
                     summary(inv.integer(QStringLiteral("Esercizio")), inv.integer(QStringLiteral("Numero"))))
                    byCode[code] += taxable;
                // No row billed beyond its taxable.
                for (const auto& [riga, billed] : rowsBilled)
                    EXPECT_LE(billed, rowTaxable[riga]) << "row " << riga << ": " << billed.toItalian().toStdString();
            }
            // Collected whole: every row, each VAT code and the withholding exactly.
            EXPECT_EQ(company.db.count(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE Numero = ?"),
                                       {Value(numero)}),
                      10);
            // The loop goes over the note's rows, not over those billed: a row that no invoice
            // took up reads as zero from the map and fails the comparison.
            for (const auto& [riga, taxable] : rowTaxable)
                EXPECT_EQ(rowsBilled[riga], taxable)
                    << "row " << riga << ": " << rowsBilled[riga].toItalian(4).toStdString();
            for (const auto& [code, taxable] : noteByCode)
                EXPECT_EQ(byCode[code], taxable) << code << ": " << byCode[code].toItalian().toStdString();
            // The loop above covers the note's codes only. Comparing the sizes also catches a VAT
            // code that the invoices have and the note does not.
            EXPECT_EQ(byCode.size(), noteByCode.size());
            // One cent for each invoice: a note collected in three pieces may differ by 0.03,
            // since VAT and withholding are rounded separately in each. The amount subject to
            // withholding is a sum of taxables and gets no such margin.
            const Money tolerance = cent.timesInt(int(split.size()));
            EXPECT_EQ(subject, note.money("c_TotImpRit"));
            EXPECT_LE((withholding - note.money("c_TotRit")).abs(), tolerance) << withholding.toItalian().toStdString();
            EXPECT_LE((vat - note.money("c_Imposta")).abs(), tolerance) << vat.toItalian().toStdString();
            EXPECT_LE((asked - due).abs(), tolerance) << (asked.toItalian() + " / " + due.toItalian()).toStdString();
            EXPECT_LE((asked - collected).abs(), tolerance) << (asked.toItalian() + " / " + collected.toItalian()).toStdString();
        }
    }
}

TEST_P(CollectRunTest, GroupedDocumentsMakeOneInvoiceAndOneMovement) {
    const long long a = company.note("C1", 1, {kFee}, {"1068.80"});
    const long long b = company.note("C1", 2, {kFee}, {"1068.80"});
    // The second note is given payment terms other than the first one's 'RD'. That must not keep
    // the two apart, since an invoice made at collection has terms of its own.
    company.db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET CodPag = 'RB' WHERE Numero = 102"));
    CollectPlan plan = company.plan({a, b}, Choices("2137.60", true, true, true));
    ASSERT_TRUE(PrepareCollection(company.db.context().documents, plan));
    // The plan is marked as grouped by PrepareCollection; the choice only asks for it.
    EXPECT_TRUE(plan.grouped);
    const CollectOutcome out = ExecuteCollection(company.db.context().documents, plan, company.settings);
    ASSERT_EQ(out.invoices.size(), 1u);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT'"), 1);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovCoTestata"), 1);
    // Four lines in the one movement: two documents by two guided rows. Grouping joins the
    // headers, not the lines of the documents.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovimentiContabili"), 4);
    // Both instalments name the same movement and carry the notes typed, so each can lead back to
    // the whole collection.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe WHERE c_Pagato <> 0 AND MovCoNumero = 1 "
                            "AND Note = 'Bonifico'"),
              2);
}

// Grouped notes of one client, the second priced with VAT included: an
// invoice prices one way, so each note goes into an invoice of its own that
// keeps its choice, and each note's instalment is linked to its own invoice.
// Asked for one invoice of both, the documents run refuses before writing.
TEST_P(CollectRunTest, GroupedNotesPricedTwoWaysMakeAnInvoiceEach) {
    const long long a = company.note("C1", 1, {kFee}, {"1068.80"});
    const long long b = company.note("C1", 2, {kFee}, {"1068.80"});
    db::Connection& c = company.db.connection();
    c.execute(QStringLiteral("UPDATE MovMagTestata SET flgIVAIncl = ? WHERE Numero = 102"), {Value(true)});
    const documents::DocumentContext& context = company.db.context().documents;
    {
        host::CollectionInvoiceRequest both;
        both.procedure = QStringLiteral("2");
        both.date = LocalDateTime(QDate(2026, 6, 30));
        both.oneInvoice = true;
        // The two notes are the only documents at this point, so taking the ID of every header
        // asks for exactly these two. oneInvoice is what makes the request impossible to meet.
        c.forEachRow(QStringLiteral("SELECT ID FROM MovMagTestata ORDER BY Numero"), {}, [&](const db::RowView& r) {
            both.ids.push_back(r.value(0).toInt());
            return true;
        });
        const QString before = company.snapshot();
        // The call runs inside a transaction opened here. It is rolled back before the plan below
        // is prepared and executed on the same connection.
        db::Transaction t = c.transaction();
        EXPECT_THROW(GenerateCollectionInvoiceByDocumentsRun(context, both), AppError);
        t.rollback();
        EXPECT_EQ(company.snapshot(), before);
    }
    CollectPlan plan = company.plan({a, b}, Choices("2137.60", true, true, true));
    ASSERT_TRUE(PrepareCollection(context, plan));
    // Grouped says that the notes are collected together. It does not promise a single invoice, as
    // the count of two shows.
    EXPECT_TRUE(plan.grouped);
    const CollectOutcome out = ExecuteCollection(context, plan, company.settings);
    ASSERT_EQ(out.invoices.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The instalment leads to its invoice through Lng1, and the invoice's own flag is then
        // read. The invoices come in the order of the notes, so the second alone has prices that
        // include VAT.
        const db::Recordset paid = c.query(
            QStringLiteral("SELECT r.Lng1, f.flgIVAIncl FROM ScadRighe r JOIN MovMagTestata f ON f.ID = r.Lng1 "
                           "WHERE r.Numero = ?"),
            {Value(101 + int(i))});
        ASSERT_EQ(paid.recordCount(), 1) << i;
        EXPECT_EQ(paid.integer("Lng1"), out.invoices[i].id) << i;
        EXPECT_EQ(paid.boolean("flgIVAIncl"), i == 1) << i;
    }
}

TEST_P(CollectRunTest, AFailureAfterTheInvoiceLeavesTheDatabaseUnchanged) {
    const long long a = company.note("C1", 1, {kFee}, {"1068.80"});
    // The movement's number is taken: the posting fails after the invoice and the settlement were written.
    company.db.connection().execute(
        QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCCausale) VALUES (1, 1, 'OLD')"));
    // The snapshot is taken after the blocking row went in, so that row belongs to the state that
    // must come back.
    const QString before = company.snapshot();
    CollectPlan plan = company.plan({a}, Choices("1068.80", true, true));
    ASSERT_TRUE(PrepareCollection(company.db.context().documents, plan));
    // Invoice, settlement and posting share one transaction. The clash in the last step has to
    // undo the first two as well, or the note would be left billed with no movement.
    EXPECT_THROW(ExecuteCollection(company.db.context().documents, plan, company.settings), AppError);
    EXPECT_EQ(company.snapshot(), before);

    // Through the run: the error is shown after the rollback, "leave" ends it.
    prompts.answer(PromptAnswer::Cancel);
    // The same failure once more, now with the run catching the error itself and showing it. The
    // proposal is still the full 1,068.80, as the first attempt settled nothing.
    const int result = CollectSelectedDocuments(company.db.context().documents, company.settings,
                                                QStringLiteral("C1"), {a},
                                                [](const CollectProposal& p) {
                                                    EXPECT_EQ(p.amount, M("1068.80"));
                                                    return std::optional(Choices("1068.80", true, true));
                                                });
    // CollectConfirmed comes back although nothing was written: it tells that the choices were
    // confirmed, not that the collection succeeded. A caller must not take it for success.
    EXPECT_EQ(result, CollectConfirmed);
    EXPECT_EQ(company.snapshot(), before);
}

TEST_P(CollectRunTest, ASecondWorkstationCollectingTheSameNotesWritesNothing) {
    const long long a = company.note("C1", 1, {kFee}, {"1068.80"});
    // A second connection to the same database, with a user and workstation of its own, plays the
    // other desk.
    std::unique_ptr<db::Connection> other = company.db.openAnother();
    documents::DocumentContext otherContext{*other, QStringLiteral("luigi"), QStringLiteral("PC2"),
                                            QStringLiteral("EUR"), 1};
    // Both read the residual; the other workstation collects first.
    CollectPlan mine = company.plan({a}, Choices("1068.80", true, true));
    // Both plans are prepared before either is executed, so each holds a residual of 1,068.80 that
    // was right when it was read.
    ASSERT_TRUE(PrepareCollection(company.db.context().documents, mine));
    CollectPlan theirs = company.plan({a}, Choices("1068.80", true, true));
    ASSERT_TRUE(PrepareCollection(otherContext, theirs));
    ExecuteCollection(otherContext, theirs, company.settings);
    const QString after = company.snapshot();
    // Execution compares the plan with the database again and finds the note already collected.
    // The conflict has a type of its own, so a caller can tell it from other failures.
    EXPECT_THROW(ExecuteCollection(company.db.context().documents, mine, company.settings), CollectionConflict);
    // The state to keep is the one the other workstation left, hence a snapshot taken after its
    // collection and not before it.
    EXPECT_EQ(company.snapshot(), after);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT'"), 1);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovCoTestata"), 1);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe WHERE c_Pagato <> 0"), 1);
}

// A note of 1,068.80 in two instalments, 300.00 and 768.80, the first as the
// case leaves it: the proposal is what the instalments leave open, the
// settlement places all of it, the movement posts what was placed, the note's
// state counts a hand-settled instalment as collected, and a later collection
// finds only what is still open. Rows: "NRata importo pagato settled".
TEST_P(CollectRunTest, ResidualAndSettlementReadTheSameInstalments) {
    struct Case {
        const char* name;
        const char* firstPaid;  // the first instalment's c_Pagato
        bool firstSettled;      // ticked "Saldata" by hand
        const char* proposal;
        const char* amount;
        // In "all open", 500 closes the first instalment of 300 and takes 200 of the second, which
        // splits: row 2 becomes 200 paid, and a new row 3 keeps the 568.80 still open. In "one
        // paid in part", row 1 shrinks to the 100 already paid, a new row 2 takes the other 200,
        // and the old second instalment moves to number 3.
        std::vector<QString> rows;
        int state;
        const char* next;  // the residual of a later collection; "-" when nothing is left
    } cases[] = {
        {"all open", "0", false, "1068.80", "500",
         {"1 300,00 300,00 1", "2 200,00 200,00 1", "3 568,80 0,00 0"}, 7, "568.80"},
        {"one settled by hand", "0", true, "768.80", "768.80", {"1 300,00 0,00 1", "2 768,80 768,80 1"}, 10, "-"},
        {"one paid in part", "100", false, "968.80", "968.80",
         {"1 100,00 100,00 1", "2 200,00 200,00 1", "3 768,80 768,80 1"}, 10, "-"},
        {"settled by hand after a part", "100", true, "768.80", "700",
         {"1 300,00 100,00 1", "2 700,00 700,00 1", "3 68,80 0,00 0"}, 7, "68.80"},
    };
    db::Connection& c = company.db.connection();
    long long numDoc = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long numero = 100 + ++numDoc;
        const long long id = company.note("C1", numDoc, {kFee}, {"300", "768.80"});
        // A payment date is written only when something was paid. The flag is set apart from it,
        // so an instalment can be settled with nothing paid or open with a part paid.
        c.execute(QStringLiteral("UPDATE ScadRighe SET Pagato = ?, c_Pagato = ?, flg1 = ?, DataPag = ? "
                                 "WHERE Numero = ? AND NRata = 1"),
                  {Value(M(k.firstPaid)), Value(M(k.firstPaid)), Value(k.firstSettled),
                   M(k.firstPaid).isZero() ? Value::null() : Value(LocalDateTime(QDate(2026, 5, 1))), Value(numero)});
        // No invoice is asked for: these cases are about the instalments and the movement.
        CollectPlan plan = company.plan({id}, Choices(k.amount, false, true));
        ASSERT_EQ(plan.entries.size(), 1u);
        EXPECT_EQ(plan.entries[0].residuo, M(k.proposal));
        // The account view that the grid reads must give the same residual as the plan, or the
        // user would see one amount in the grid and be offered another.
        EXPECT_EQ(c.query(QStringLiteral("SELECT Residuo FROM _Scad_Scheda01 WHERE TipoInfo = 'DOC' AND RifNumReg = ?"),
                          {Value(numero)})
                      .money("Residuo"),
                  M(k.proposal));
        ASSERT_TRUE(PrepareCollection(company.db.context().documents, plan));
        const CollectOutcome out = ExecuteCollection(company.db.context().documents, plan, company.settings);
        ASSERT_EQ(out.movements.size(), 1u);

        std::vector<QString> rows;
        c.forEachRow(QStringLiteral("SELECT NRata, c_Importo, c_Pagato, flg1 FROM ScadRighe WHERE Numero = ? "
                                    "ORDER BY NRata"),
                     {Value(numero)}, [&](const db::RowView& v) {
                         rows.push_back(QStringLiteral("%1 %2 %3 %4")
                                            .arg(v.value(0).toInt())
                                            .arg(db::MoneyOf(v.value(1)).toItalian(), db::MoneyOf(v.value(2)).toItalian())
                                            .arg(v.value(3).toBool() ? 1 : 0));
                         return true;
                     });
        EXPECT_EQ(rows, k.rows);
        // The credit posted equals the money placed now. The 100 paid earlier, or the 300 settled
        // by hand, must not be posted again.
        EXPECT_EQ(c.query(QStringLiteral("SELECT SUM(MovImportoAvere) AS Avere FROM MovimentiContabili WHERE "
                                         "MOVNumero = ?"),
                          {Value(out.movements[0].numero)})
                      .money("Avere"),
                  M(k.amount));
        EXPECT_EQ(company.db.count(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE Numero = ?"), {Value(numero)}),
                  k.state);
        // The note is loaded once more, as a later collection would do. A note with nothing open
        // is not returned at all, so the list is empty and does not hold an entry of zero.
        const std::vector<CollectionEntry> next = LoadCollectionEntries(c, {id});
        if (std::string(k.next) == "-") {
            EXPECT_TRUE(next.empty());
        } else {
            ASSERT_EQ(next.size(), 1u);
            EXPECT_EQ(next[0].residuo, M(k.next));
        }
    }
}

// Several documents of one collection: a credit note is used in full and
// lowers the proposal (its state stays: states follow the money a note
// collects); two notes grouped into one invoice share one movement, the
// second reached only in part. Rows: "document NRata importo pagato
// settled"; the movements post what the instalments took.
TEST_P(CollectRunTest, ACreditNoteAndGroupedNotesSettleWhatTheyPlace) {
    struct Case {
        const char* name;
        // In "a credit note" the proposal is 1,068.80 - 200 = 868.80, and with that money both
        // instalments close and the credit note is used up. In "two grouped", 1,368.80 pays the
        // first note of 1,068.80 and then 300, exactly the second note's first instalment, so
        // nothing is split and 768.80 stays open.
        std::vector<std::vector<const char*>> documents;  // the instalments of each
        const char* amount;
        bool grouped;
        const char* proposal;
        std::vector<QString> rows;
        std::vector<int> states;
        size_t movements;
        std::vector<const char*> next;  // each document's residual afterwards; "-": nothing open
    } cases[] = {
        {"a credit note", {{"300", "768.80"}, {"-200"}}, "868.80", false, "868.80",
         {"1 1 300,00 300,00 1", "1 2 768,80 768,80 1", "2 1 -200,00 -200,00 1"}, {10, 0}, 2, {"-", "-"}},
        {"two grouped", {{"1068.80"}, {"300", "768.80"}}, "1368.80", true, "2137.60",
         {"1 1 1.068,80 1.068,80 1", "2 1 300,00 300,00 1", "2 2 768,80 0,00 0"}, {10, 7}, 1, {"-", "768.80"}},
    };
    db::Connection& c = company.db.connection();
    long long numDoc = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Numbers run on from case to case. The first one of this case is kept, so the rows can be
        // numbered from 1 again.
        const long long first = numDoc + 1;
        std::vector<long long> ids;
        for (const std::vector<const char*>& instalments : k.documents)
            ids.push_back(company.note("C1", ++numDoc, {kFee}, instalments));
        // One flag switches both the invoice and the grouping, so the case with the credit note
        // makes no invoice and has a movement for each document.
        CollectPlan plan = company.plan(ids, Choices(k.amount, k.grouped, true, k.grouped));
        ASSERT_EQ(plan.entries.size(), ids.size());
        EXPECT_EQ(ResidualTotal(plan.entries), M(k.proposal));
        ASSERT_TRUE(PrepareCollection(company.db.context().documents, plan));
        EXPECT_EQ(plan.grouped, k.grouped);
        const CollectOutcome out = ExecuteCollection(company.db.context().documents, plan, company.settings);
        EXPECT_EQ(out.movements.size(), k.movements);
        EXPECT_EQ(out.invoices.size(), k.grouped ? 1u : 0u);

        std::vector<QString> rows;
        // The earlier cases' notes have lower numbers, so this condition leaves this case's
        // documents alone in the list.
        c.forEachRow(QStringLiteral("SELECT Numero, NRata, c_Importo, c_Pagato, flg1 FROM ScadRighe WHERE Numero >= ? "
                                    "ORDER BY Numero, NRata"),
                     {Value(100 + first)}, [&](const db::RowView& v) {
                         rows.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                                            .arg(v.value(0).toInt() - 100 - first + 1)
                                            .arg(v.value(1).toInt())
                                            .arg(db::MoneyOf(v.value(2)).toItalian(), db::MoneyOf(v.value(3)).toItalian())
                                            .arg(v.value(4).toBool() ? 1 : 0));
                         return true;
                     });
        EXPECT_EQ(rows, k.rows);
        Money posted;
        for (const PostedMovement& m : out.movements)
            posted += c.query(QStringLiteral("SELECT SUM(MovImportoAvere) AS Avere FROM MovimentiContabili WHERE "
                                             "MOVNumero = ?"),
                              {Value(m.numero)})
                          .money("Avere");
        // The amounts are added with their sign: the credit note's movement counts -200, and
        // 1,068.80 - 200 gives the 868.80 collected.
        EXPECT_EQ(posted, M(k.amount));
        for (size_t i = 0; i < ids.size(); ++i) {
            const long long numero = 100 + first + static_cast<long long>(i);
            EXPECT_EQ(company.db.count(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE Numero = ?"),
                                       {Value(numero)}),
                      k.states[i])
                << i;
            // Each document is loaded by itself, so its residual is not mixed with the others'.
            const std::vector<CollectionEntry> next = LoadCollectionEntries(c, {ids[i]});
            if (std::string(k.next[i]) == "-") {
                EXPECT_TRUE(next.empty()) << i;
            } else {
                ASSERT_EQ(next.size(), 1u) << i;
                EXPECT_EQ(next[0].residuo, M(k.next[i])) << i;
            }
        }
    }
}

TEST_P(CollectRunTest, AnAmountTheInstalmentsCannotTakeWritesNothing) {
    const long long a = company.note("C1", 1, {kFee}, {"1068.80"});
    CollectPlan plan = company.plan({a}, Choices("1068.80", false, true));
    ASSERT_TRUE(PrepareCollection(company.db.context().documents, plan));
    // Applied beyond what is open, as a stale plan would: nothing is kept.
    plan.entries[0].applied = M("1100");
    // The residual still agrees with the database, so the plan is not refused as out of date. It
    // fails because 31.20 of the 1,100 has no instalment to go to.
    plan.entries[0].residuo = M("1068.80");
    const QString before = company.snapshot();
    EXPECT_THROW(ExecuteCollection(company.db.context().documents, plan, company.settings), AppError);
    EXPECT_EQ(company.snapshot(), before);
}

TEST_P(CollectRunTest, QuestionsComeBeforeAnythingIsWritten) {
    const long long a = company.note("C1", 1, {kFee}, {"1068.80"});
    // State 10 with an open instalment is a note that was billed but not paid. The state alone
    // must not stop its collection.
    company.db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 10 WHERE Numero = 101"));
    const QString before = company.snapshot();
    // A fee note the run billed still owes its instalments: it is collected without asking whether it is complete.
    CollectPlan plan = company.plan({a}, Choices("1068.80", true, false));
    prompts.answer(PromptAnswer::Ok);  // the procedure does not invoice it: collected without an invoice
    PrepareCollection(company.db.context().documents, plan);
    // The prompts asked are searched for the words of the "already complete" question, which must
    // not turn up for this note.
    for (const auto& asked : prompts.asked()) EXPECT_FALSE(asked.text.contains(QStringLiteral("risulta completato")));
    EXPECT_EQ(company.snapshot(), before);
    // An amount above the residual names the excess.
    company.db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 0 WHERE Numero = 101"));
    // 1,148.80 less 1,068.80 is the 80,00 looked for in the question. The No makes
    // PrepareCollection answer false, and the caller stops there.
    CollectPlan over = company.plan({a}, Choices("1148.80", false, false));
    prompts.answer(PromptAnswer::No);
    EXPECT_FALSE(PrepareCollection(company.db.context().documents, over));
    EXPECT_TRUE(prompts.asked().back().text.contains(QStringLiteral("80,00")));
    // The test changed the state itself, so it is put back to what the snapshot recorded. Any
    // difference left would come from PrepareCollection.
    company.db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 10 WHERE Numero = 101"));
    EXPECT_EQ(company.snapshot(), before);
}

VELMARP_ON_BOTH_ENGINES(CollectRunTest);

}  // namespace
}  // namespace velmarp::collections

namespace velmarp::collections {
namespace {

using test::M;

// --- Grid actions ---------------------------------------------------------------

class CollectionActionsTest : public ::testing::TestWithParam<db::Engine> {
protected:
    CollectCompany company{GetParam()};
    test::ScriptedPrompter prompts;

    // Two notes collected together: one invoice, one movement.
    CollectOutcome collectTwo() {
        const long long a = company.note("C1", 1, {kFee}, {"1068.80"});
        const long long b = company.note("C1", 2, {kFee}, {"1068.80"});
        CollectPlan plan = company.plan({a, b}, Choices("2137.60", true, true, true));
        // EXPECT is used because a fatal gtest assertion can only stand in a function that returns
        // nothing, and this one returns the outcome.
        EXPECT_TRUE(PrepareCollection(company.db.context().documents, plan));
        return ExecuteCollection(company.db.context().documents, plan, company.settings);
    }
    // Any payment of a collection would do, as the deletion finds the others through it; the
    // lowest ID just makes the choice repeatable.
    long long firstPayment() {
        return company.db.connection()
            .query(QStringLiteral("SELECT MIN(IDRec) AS Id FROM ScadRighe WHERE c_Pagato <> 0"))
            .integer(QStringLiteral("Id"));
    }
};

TEST_P(CollectionActionsTest, DeletingOnePaymentOfAMultipleCollectionResetsAllAndItsMovement) {
    collectTwo();
    // Three questions are put in turn. The third is about the multiple collection and gives its
    // total, twice 1,068.80.
    prompts.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes).answer(PromptAnswer::Yes);
    EXPECT_TRUE(DeleteCollection(company.db.context().documents, firstPayment(), true));
    EXPECT_TRUE(prompts.asked()[2].text.contains(QStringLiteral("incasso multiplo (totale 2.137,60)")));
    // One payment was named, yet both are reset and neither names the movement any more. With a
    // movement shared by two payments, undoing one alone would leave the books out of step with
    // the instalments.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe WHERE c_Pagato <> 0 OR MovCoNumero <> 0"), 0);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovCoTestata"), 0);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovimentiContabili"), 0);
    // The detail rows go too, so nothing is left that points to a deleted movement.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovCoDetConti"), 0);
    // Both notes return to state 0, as before any collection.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'PROF' AND Stato = 0"), 2);
    // The invoice stays, as the question said.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT'"), 1);
}

TEST_P(CollectionActionsTest, AMovementIsDeletedOnlyWithTheRightToPost) {
    collectTwo();
    const QString before = company.snapshot();
    // The questions are all answered Yes, and the fourth answer closes the message that refuses
    // for want of the right.
    prompts.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes).answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(DeleteCollection(company.db.context().documents, firstPayment(), false));
    EXPECT_EQ(company.snapshot(), before);
    // A "No" to the multiple collection leaves everything too.
    prompts.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes).answer(PromptAnswer::No);
    // Now the right is there and the last answer is No, so the two ways out are tried one at a
    // time.
    EXPECT_FALSE(DeleteCollection(company.db.context().documents, firstPayment(), true));
    EXPECT_EQ(company.snapshot(), before);
}

TEST_P(CollectionActionsTest, FullyCollectedOnAPartPaidInstalmentWritesOffOnlyWhatIsOpen) {
    company.note("C1", 1, {kFee}, {"1068.80"});
    // The instalment has 1,000 paid of 1,068.80 and is not flagged as settled, which leaves 68.80
    // open.
    company.db.connection().execute(
        QStringLiteral("UPDATE ScadRighe SET Pagato = ?, c_Pagato = ?, DataPag = ? WHERE Numero = 101"),
        {Value(M("1000")), Value(M("1000")), Value(LocalDateTime(QDate(2026, 5, 1)))});
    prompts.answer(PromptAnswer::Yes);
    EXPECT_TRUE(MarkDocumentCollected(company.db.context().documents, 1, 101, M("68.80")));
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovMagTestata WHERE Numero = 101 AND Stato = 10"), 1);
    // The part paid stays as it was, settled; the rest is written off.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe WHERE NRata = 1 AND c_Importo = 10000000 AND "
                            "c_Pagato = 10000000 AND Tipo = 'RD'"),
              1);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe WHERE NRata = 2 AND c_Importo = 688000 AND "
                            "c_Pagato = 688000 AND Tipo = 'AB'"),
              1);
    // The payments add up to 1,068.80. Had the write-off covered the whole instalment, the 1,000
    // already received would have been counted twice.
    EXPECT_EQ(company.count("SELECT SUM(c_Pagato) FROM ScadRighe"), 10688000);
}

TEST_P(CollectionActionsTest, FullyCollectedSettlesTheRestAsAPassiveDiscountThenDeletingItRestoresIt) {
    const long long a = company.note("C1", 1, {kFee}, {"1068.80"});
    // Collecting 1,000 leaves a second instalment of 68.80 open, the one that is then written off.
    CollectPlan plan = company.plan({a}, Choices("1000", false, false));
    ASSERT_TRUE(PrepareCollection(company.db.context().documents, plan));
    ExecuteCollection(company.db.context().documents, plan, company.settings);
    prompts.answer(PromptAnswer::Yes);
    EXPECT_TRUE(MarkDocumentCollected(company.db.context().documents, 1, 101, M("68.80")));
    EXPECT_TRUE(prompts.asked()[0].text.contains(QStringLiteral("(Residuo risultante: 68,80)")));
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovMagTestata WHERE Numero = 101 AND Stato = 10"), 1);
    // The open instalment itself becomes the discount: its type turns to 'AB' and it counts as
    // paid.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe WHERE Tipo = 'AB' AND c_Pagato = 688000"), 1);
    const long long discount =
        company.db.connection()
            .query(QStringLiteral("SELECT IDRec FROM ScadRighe WHERE Tipo = 'AB'"))
            .integer(QStringLiteral("IDRec"));
    // One answer is enough here, as the discount has no movement and belongs to no multiple
    // collection.
    prompts.answer(PromptAnswer::Yes);
    EXPECT_TRUE(DeleteCollection(company.db.context().documents, discount, true));
    // The row is not removed. It goes back to type 'RD' with nothing paid, so the 68.80 is owed
    // again.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe WHERE Tipo = 'RD' AND c_Pagato = 0"), 1);
    // The 1,000 stays collected, so the note falls back to 7 and not to 0.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovMagTestata WHERE Numero = 101 AND Stato = 7"), 1);
    // Restoring tells the state reached.
    prompts.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_TRUE(RestoreDocumentState(company.db.context().documents, 1, 101));
    EXPECT_EQ(prompts.asked().back().text,
              QStringLiteral("Il documento è stato modificato in stato '7: Parzialmente incassato'."));
}

// Deleting the invoice made at collection gives its notes back to be billed;
// the payments stay, ready to be linked to another invoice.
TEST_P(CollectionActionsTest, DeletingTheInvoiceMadeAtCollectionGivesTheNotesBackAndKeepsThePayments) {
    db::Connection& c = company.db.connection();
    // The text joins each note's state and link with its rows' state and billed amount, which are
    // the fields an invoice changes. Comparing it before and after shows whether the notes are
    // fully given back.
    const auto noteStates = [&] {
        QString text;
        for (db::Recordset r = c.query(QStringLiteral("SELECT h.Numero, h.Stato, h.Link_Numero, m.Stato AS rs, "
                                                       "m.ImpEvaso FROM MovMagTestata h JOIN MovimentiMagazzino m ON "
                                                       "m.Esercizio = h.Esercizio AND m.Numero = h.Numero "
                                                       "WHERE h.TipoDoc <> 'FATT' ORDER BY h.Numero, m.NumRiga"));
             !r.eof(); r.moveNext())
            for (int i = 0; i < r.fieldCount(); ++i) text += r.value(i).toText() + QLatin1Char('|');
        return text;
    };
    const long long a = company.note("C1", 1, {kFee}, {"1068.80"});
    const long long b = company.note("C1", 2, {kFee}, {"1068.80"});
    const QString before = noteStates();
    CollectPlan plan = company.plan({a, b}, Choices("2137.60", true, true, true));
    ASSERT_TRUE(PrepareCollection(company.db.context().documents, plan));
    const CollectOutcome out = ExecuteCollection(company.db.context().documents, plan, company.settings);
    ASSERT_EQ(out.invoices.size(), 1u);
    // The collection must have changed the notes. Otherwise the equality at the end would hold
    // without the deletion doing anything.
    ASSERT_NE(noteStates(), before);

    const db::Recordset inv = c.query(
        QStringLiteral("SELECT Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc FROM MovMagTestata WHERE ID = ?"),
        {Value(out.invoices[0].id)});
    // The request names the invoice both by year and register number and by series, number and
    // date, all read from the stored header, with the parameters of its type looked up by code.
    documents::DeleteRequest request;
    request.type = documents::RecuperoParametriTipoDocumento(company.db.context().documents, inv.text("TipoDoc"));
    request.esercizio = int(inv.integer("Esercizio"));
    request.numero = inv.integer("Numero");
    request.serieDoc = inv.text("SerieDoc");
    request.numDoc = inv.integer("NumDoc");
    request.dataDoc = inv.dateTime("DataDoc");
    const documents::DeleteOutcome gone = documents::DeleteDocument(company.db.context().documents, request);
    ASSERT_TRUE(gone.deleted) << (gone.messages.empty() ? "" : gone.messages[0].text.toStdString());

    EXPECT_EQ(noteStates(), before);
    // Both payments and their movement remain. Deleting an invoice does not undo the money
    // received.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe WHERE c_Pagato <> 0"), 2);
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM MovCoTestata"), 1);
    // The payments name an invoice that no longer exists: the grid offers to link another.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe r JOIN MovMagTestata f ON f.ID = r.Lng1"), 0);
}

TEST_P(CollectionActionsTest, AnInvoiceIsLinkedToAPaymentFromTheClientsInvoices) {
    const CollectOutcome out = collectTwo();
    db::Connection& c = company.db.connection();
    // The links are cleared, so the payments look like money collected with no invoice.
    c.execute(QStringLiteral("UPDATE ScadRighe SET Lng1 = 0"));
    // The function returns just the statement; the client's code is passed as its one parameter.
    db::Recordset list = c.query(ClientInvoicesQuery(c), {Value(QStringLiteral("C1"))});
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.integer(QStringLiteral("IDFattura")), out.invoices[0].id);
    EXPECT_EQ(list.integer(QStringLiteral("Anno")), 2026);
    EXPECT_TRUE(LinkInvoiceToCollection(company.db.context().documents, firstPayment(), out.invoices[0].id));
    // One of the two payments is linked. Unlike deletion, linking does not spread to the other
    // payments of the same collection.
    EXPECT_EQ(company.count("SELECT COUNT(*) FROM ScadRighe WHERE Lng1 <> 0"), 1);
}

VELMARP_ON_BOTH_ENGINES(CollectionActionsTest);

}  // namespace
}  // namespace velmarp::collections
