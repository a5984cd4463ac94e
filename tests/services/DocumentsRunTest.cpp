// The documents run: a run worked out by hand, the transfer of rows by the
// state of their taking, the review's corrections, the stops that leave the
// database as it was, and two processes running over the same sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "core/RunningOperation.h"
#include "db/Connection.h"
#include "db/WorkTables.h"
#include "editor/DocumentDelete.h"
#include "types/DocumentType.h"
#include "billing/ServicesBilling.h"
#include "services/DocumentsRunFixture.h"

namespace velmarp::services {
namespace {

using test::D;
using test::M;
using test::SourceDocSpec;
using test::SourceRowSpec;

// GoogleTest builds a fresh fixture for each test and engine, so tests start from their own
// database and company and the numbers they expect (first new document at registration number 20,
// invoice number 7) do not depend on the order they run in.
class DocumentsRunTest : public ::testing::TestWithParam<db::Engine> {
protected:
    // Has to stay declared before company, which is built from it: members are initialised in the
    // order of their declaration.
    test::ServicesDatabase db{GetParam()};
    test::DocumentsRunCompany company{db};

    db::Connection& c() { return db.connection(); }
    // Rows of one document by registration number, not by document number. The order by NumRiga is
    // what lets callers walk the result with moveNext and compare it with a list of expected rows.
    db::Recordset rows(long long numero) {
        return c().query(QStringLiteral("SELECT * FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? "
                                        "ORDER BY NumRiga"),
                         {Value(numero)});
    }
    // An unknown number gives an empty recordset rather than a failure, which is why WorkedByHand
    // checks isEmpty before it reads any field.
    db::Recordset header(long long numero) {
        return c().query(QStringLiteral("SELECT * FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"),
                         {Value(numero)});
    }
    // Switches on the review for PROF only. The flag reaches each line when the rows are loaded,
    // so a test has to call this before RunDocuments; TheStockCausalMovesTheQuantityCopied checks
    // that the loaded line's review follows it.
    void review() {
        c().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"), {Value(true)});
    }
};

// Amounts are passed as text so that they become exact decimals and never go through a binary
// floating-point value. The quantities already taken or still to process are not parameters: a
// test that needs them sets qte or qtp on the result.
SourceRowSpec Row(const char* art, const char* qta, const char* prz, const char* codIva = "22",
                  const char* des = "Consulenza") {
    SourceRowSpec r;
    r.articolo = art;
    r.quantita = qta;
    r.prezzo = prz;
    r.codIva = codIva;
    r.descrizione = des;
    return r;
}

// Leaves the other fields at the defaults of the spec; tests change tipoDoc, note or vatInclusive
// on the returned value before they pass it to company.add, which is what writes the note and
// gives back its ID.
SourceDocSpec Doc(const char* client, long long numDoc, std::vector<SourceRowSpec> rows) {
    SourceDocSpec d;
    d.client = client;
    d.numDoc = numDoc;
    d.rows = std::move(rows);
    return d;
}

TEST_P(DocumentsRunTest, WorkedByHand) {
    // With this template each source opens its part of the invoice with a reference row, for
    // example "Rif. PROF n. 1 del 02/03/2026". Tests that leave the template alone expect no such
    // row in their counts.
    c().execute(QStringLiteral("UPDATE TipiDoc SET NewDocDes = 'Rif. {TipoDoc} n. {NumDoc} del {DataDoc}' "
                               "WHERE Codice = 'PROF'"));
    // The second row has neither article nor quantity: a plain text row must be carried into the
    // invoice and closed on the note like a billed one.
    const long long p1 = company.add(Doc("C1", 1, {Row("ONO", "2", "100"), Row("", "0", "0", "", "Come da accordi")}));
    const long long p2 = company.add(Doc("C1", 2, {Row("SPE", "1", "50", "E15", "Spese")}));
    const long long p3 = company.add(Doc("C2", 3, {Row("ONO", "1", "300")}));

    DocumentsRunCollaborators watched = test::QuietDocumentsRun();
    QStringList running;  // the operation holding the connection at each progress step
    // A step taken while no operation is registered adds an empty string instead of being skipped,
    // so it shows up as a difference in the size comparison below.
    watched.progress = [&](int, const QString&, double) { running << RunningOperation::current().value_or(QString()); };
    const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun({p3, p1, p2}), {}, watched);
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
    ASSERT_FALSE(running.isEmpty());
    // filter keeps the entries that contain the text; equal sizes therefore mean that the
    // operation was held at every recorded step, not just at some.
    EXPECT_EQ(running.filter(QStringLiteral("Generazione automatica documenti")).size(), running.size());
    // The operation's name must be released when the run ends, or the connection would still look
    // busy to whatever comes next.
    EXPECT_FALSE(RunningOperation::current().has_value());
    EXPECT_TRUE(out.leftOut.isEmpty());

    // Two invoices: registration numbers 20 and 21, invoice numbers 7 and 8.
    struct Expected {
        const char* des;
        const char* art;
        const char* qta;
        const char* imp;
        // Row of the source note this one was copied from; 0 marks the reference row, which comes
        // from the template and has no source row.
        long long rifRiga;
    };
    // Compares one invoice, header first and then row by row. The two last parameters are the
    // notes its rows may point back to; an invoice made from a single note passes the same number
    // twice. An ASSERT in here leaves only the lambda, so the second invoice is still checked when
    // the first one fails.
    const auto check = [&](long long numero, long long numDoc, const char* client, const char* imp, const char* iva,
                           std::vector<Expected> expected, long long rifNumero1, long long rifNumero2) {
        SCOPED_TRACE(numero);
        const db::Recordset h = header(numero);
        ASSERT_FALSE(h.isEmpty());
        EXPECT_EQ(h.text("TipoDoc"), QStringLiteral("FATT"));
        EXPECT_EQ(h.integer("NumDoc"), numDoc);
        EXPECT_EQ(h.text("Contropartita"), QString::fromLatin1(client));
        EXPECT_EQ(h.dateTime("DataDoc").date(), QDate(2026, 6, 30));
        EXPECT_EQ(h.dateTime("DataReg").date(), QDate(2026, 6, 30));
        EXPECT_EQ(h.text("Causale"), QStringLiteral("VEN"));
        EXPECT_EQ(h.text("CodPag"), QStringLiteral("RD"));
        EXPECT_EQ(h.integer("Stato"), 0);
        // A new invoice has not been sent and nothing has been made from it, so these fields must
        // be null; the links are written on the source, not on the document made from it.
        for (const char* empty : {"DtInvio", "Link_TipoDoc", "Link_Esercizio", "Link_Numero"})
            EXPECT_TRUE(h.value(QString::fromLatin1(empty)).isNull()) << empty;
        EXPECT_EQ(h.money("Imponibile"), M(imp));
        EXPECT_EQ(h.money("Imposta"), M(iva));
        db::Recordset r = rows(numero);
        ASSERT_EQ(r.recordCount(), int(expected.size()));
        for (const Expected& e : expected) {
            EXPECT_EQ(r.text("Descrizione"), QString::fromUtf8(e.des));
            EXPECT_EQ(r.text("Articolo"), QString::fromLatin1(e.art));
            EXPECT_EQ(r.decimal("Quantita"), D(e.qta));
            EXPECT_EQ(r.money("TotImp"), M(e.imp));
            EXPECT_EQ(r.integer("RifNumRiga"), e.rifRiga);
            // The reference row points to no source row, so only copied rows are checked for their
            // way back to the note.
            if (e.rifRiga != 0) {
                EXPECT_EQ(r.integer("RifEsercizio"), 1);
                EXPECT_TRUE(r.integer("RifNumero") == rifNumero1 || r.integer("RifNumero") == rifNumero2);
                EXPECT_EQ(r.text("TipoDoc"), QStringLiteral("FATT"));
                // Qte counts what has been taken from a row. The new row must start without one
                // instead of inheriting its source's.
                EXPECT_TRUE(r.value(QStringLiteral("Qte")).isNull());
            }
            r.moveNext();
        }
    };
    // The taxable is 2 x 100 + 1 x 50 = 250, but the tax is 22 % of the 200 only, 44: the row with
    // code E15 adds none. Both notes of C1 end in this one invoice, each under its own reference
    // row.
    check(20, 7, "C1", "250", "44",
          {{"Rif. PROF n. 1 del 02/03/2026", "", "0", "0", 0},
           {"Consulenza", "ONO", "2", "200", 1},
           {"Come da accordi", "", "0", "0", 2},
           {"Rif. PROF n. 2 del 03/03/2026", "", "0", "0", 0},
           {"Spese", "SPE", "1", "50", 1}},
          company.numeroOf(p1), company.numeroOf(p2));
    // One note, 1 x 300, with 22 % of it as tax: 66. Its note was passed first to the run and
    // still comes after those of C1, so the order of the IDs does not decide the numbering.
    check(21, 8, "C2", "300", "66", {{"Rif. PROF n. 3 del 04/03/2026", "", "0", "0", 0}, {"Consulenza", "ONO", "1", "300", 1}},
          company.numeroOf(p3), company.numeroOf(p3));

    // Every source row and document processed.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'PROF' AND Stato = 10")), 3);
    // Two rows of the first note and one of each other note; the text row counts among them
    // although it bills nothing.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE TipoDoc = 'PROF' AND Stato = 10")),
              4);

    // One result row per source document, in processing order.
    ASSERT_EQ(out.buffer.size(), 4u);
    // Row 0 belongs to no source and is there even when a run stops, where the tests expect a size
    // of 1. Results therefore start at index 1.
    EXPECT_EQ(out.buffer[0].size(), size_t(DocumentsRunResultColumns));
    EXPECT_EQ(out.buffer[1][5].toText(), QStringLiteral("PROF N° 1 del 02/03/2026 - C.C1 Alfa S.r.l."));
    EXPECT_EQ(out.buffer[1][11].toText(), QStringLiteral("FATT N° 7 del 30/06/2026 - C.C1 Alfa S.r.l."));
    // Column 3 holds the source's document number, 9 the number of the document made and 13 its
    // registration number, the one rows() and header() look up. Note 2 reports 7 and 20, the same
    // invoice as note 1.
    EXPECT_EQ(out.buffer[2][3].toInt(), 2);
    EXPECT_EQ(out.buffer[2][9].toInt(), 7);
    EXPECT_EQ(out.buffer[2][13].toInt(), 20);
    EXPECT_EQ(out.buffer[3][9].toInt(), 8);
    EXPECT_EQ(out.buffer[3][13].toInt(), 21);
    EXPECT_TRUE(out.buffer[3][12].isEmpty());

    // A second run finds nothing open.
    EXPECT_EQ(test::RunDocuments(db, test::DocumentsRun({p1, p2, p3})).result, DocumentsRunNothing);
}

// One note with a single row, what the user does to that row, and what must be found afterwards on
// the new document and on the note. Fields from qte on describe the source after the run, not
// before it.
struct TransferCase {
    const char* name;
    SourceRowSpec row;
    // Left empty when the line is to be taken as it was loaded; the loop tests it before calling,
    // because calling an empty std::function throws.
    std::function<void(DocLine&)> adjust;
    std::vector<NonConformity> nonConformities;  // for row 1 of the note
    // Runs parallel to codes: entry i of both describes row i of the new document, so the two
    // lists must have the same length.
    std::vector<std::pair<const char*, const char*>> newRows;  // quantity, taxable
    std::vector<const char*> codes;
    const char* qte;
    int stato;
    bool evasa;
    const char* impEvaso;
    const char* qtp;
    int headerStato;
};

// A note's row keeps as processed (ImpEvaso) what the documents made from
// the note bill of it, whatever the taking.
TEST_P(DocumentsRunTest, TransfersRowsByTheStateOfTheirTaking) {
    review();
    // Used by the case in which 6 pieces at 10 are copied with their quantity but with a taxable
    // of 0, so the note's row closes with 0 as processed amount.
    c().execute(QStringLiteral("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('990', 'Senza importo', 0)"));
    // Ten pieces of which 4 are already taken, so 6 are left. Taken as loaded it bills 6 x 10 = 60
    // and closes at 10.
    SourceRowSpec open = Row("ONO", "10", "10");
    open.qte = "4";
    // The same row with only 3 still to process: taking 6 would lead to 3 - 6 = -3, and the case
    // expects 0.
    SourceRowSpec withQtp = open;
    withQtp.qtp = "3";
    SourceRowSpec fresh = Row("ONO", "10", "10");
    // From the row with 4 of 10 taken: a partial taking of 2 gives 4 + 2 = 6 and leaves it open at
    // 7. An amount against the row keeps it open even at 300, three times its value, and leaves
    // Qte at 0; an amount as the balance closes it at 4 + 1 = 5 pieces and 40. Non-conformities of
    // 2 and 3 on 10 pieces leave 5 for a row without code, which comes first; 6 and 4 use up all
    // ten, so there is no such row.
    const std::vector<TransferCase> cases = {
        {"final", open, {}, {}, {{"6", "60"}}, {""}, "10", 10, true, "60", "0", 10},
        {"partial", open, [](DocLine& l) { l.toTake = D("2"), l.state = TakePartial, l.taken = D("2"); }, {},
         {{"2", "20"}}, {""}, "6", 7, false, "20", "0", 7},
        {"amount against the row", open,
         [](DocLine& l) { l.toTake = D("1"), l.state = TakeAmountPartial, l.totImp = M("300"); }, {},
         {{"1", "300"}}, {""}, "0", 7, false, "300", "0", 7},
        {"amount as the balance", open,
         [](DocLine& l) { l.toTake = D("1"), l.state = TakeAmountBalance, l.totImp = M("40"); }, {},
         {{"1", "40"}}, {""}, "5", 10, true, "40", "0", 10},
        {"quantity to process never below zero", withQtp, [](DocLine& l) { l.toTake = D("6"), l.state = TakeFinal; },
         {}, {{"6", "60"}}, {""}, "10", 10, true, "60", "0", 10},
        {"VAT code without amount", open, [](DocLine& l) { l.codIva = "990"; }, {}, {{"6", "0"}}, {""}, "10", 10, true,
         "0", "0", 10},
        {"non-conformities leave some over", fresh, {},
         {{1, 0, 1, "NC1", D("2")}, {1, 0, 1, "NC2", D("3")}},
         {{"5", "50"}, {"2", "20"}, {"3", "30"}}, {"", "NC1", "NC2"}, "10", 10, true, "100", "0", 10},
        {"non-conformities cover the row", fresh, {},
         {{1, 0, 1, "NC1", D("6")}, {1, 0, 1, "NC2", D("4")}},
         {{"6", "60"}, {"4", "40"}}, {"NC1", "NC2"}, "10", 10, true, "100", "0", 10},
    };
    // The cases share one database and their documents pile up, so each looks up its own note and
    // its own invoice by number and none counts the documents in total.
    for (const TransferCase& k : cases) {
        SCOPED_TRACE(k.name);
        SourceDocSpec d = Doc("C1", 1, {k.row});
        const long long id = company.add(d);
        const long long numero = company.numeroOf(id);
        const DocumentsRunOutcome out =
            test::RunDocuments(db, test::DocumentsRun({id}), [&](DocumentsRunInput& in) {
                // This callback runs after the rows are loaded and before anything is generated,
                // so what it changes is what the run receives.
                ASSERT_EQ(in.lines.size(), 1u);
                if (k.adjust) k.adjust(in.lines[0]);
                for (NonConformity e : k.nonConformities) {
                    // The table is written before the note exists and has 0 in place of its
                    // number. It is filled in on a copy, since the case itself is const.
                    e.numero = numero;
                    in.nonConformities.push_back(e);
                }
            });
        ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString() << (out.error ? out.error->description.toStdString() : "");
        // The run reports the registration number it gave, which spares the test from predicting
        // it as the documents pile up.
        const long long made = out.buffer[1][13].toInt();
        db::Recordset r = rows(made);
        ASSERT_EQ(r.recordCount(), int(k.newRows.size()));
        // Compares by position, so the order of the new rows matters as well: the part without a
        // code before the coded ones, those in the order they were given.
        for (size_t i = 0; i < k.newRows.size(); ++i, r.moveNext()) {
            EXPECT_EQ(r.decimal("Quantita"), D(k.newRows[i].first)) << i;
            EXPECT_EQ(r.money("TotImp"), M(k.newRows[i].second)) << i;
            EXPECT_EQ(r.text("CodNC"), QString::fromLatin1(k.codes[i])) << i;
        }
        const db::Recordset s = c().query(
            QStringLiteral("SELECT * FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ?"), {Value(numero)});
        EXPECT_EQ(s.decimal("Qte"), D(k.qte));
        EXPECT_EQ(s.integer("Stato"), k.stato);
        EXPECT_EQ(s.boolean("Evasa"), k.evasa);
        // Equals the sum of the new rows, for example 50 + 20 + 30 = 100 where the
        // non-conformities split the row in three.
        EXPECT_EQ(s.money("ImpEvaso"), M(k.impEvaso));
        EXPECT_EQ(s.decimal("Qtp"), D(k.qtp));
        // The taking is stamped with the current day, whereas the new document carries the
        // generation date of the run.
        EXPECT_EQ(s.dateTime("DataEvasione").date(), Today());
        // The note has a single row, so its state must follow that row's: 10 when it is closed, 7
        // while something is left.
        EXPECT_EQ(header(numero).integer("Stato"), k.headerStato);
        // The work table of an earlier run is never read again.
        if (!k.nonConformities.empty())
            c().execute(QStringLiteral("DELETE FROM %1").arg(c().dialect().identifier(
            db::WorkstationWorkTable(db.context().workstationName, QStringLiteral("NonConf")))));
    }
}

// "RA" withholding 20 % on half the fee: a row taken in part withholds on
// the part it takes, not what its source withheld on the whole row.
TEST_P(DocumentsRunTest, ARowTakenInPartWithholdsOnWhatItTakes) {
    review();
    // Sets the share of the fee that is subject to withholding to 50 %.
    c().execute(QStringLiteral("UPDATE Tabelle SET dbl3 = ? WHERE Cat = 'RI' AND Cod = 'RA'"), {Value(D("50"))});
    // On the 20 taken, the base is 10 and 20 % of it is 2; on an amount of 30 the base is 15 and
    // the withholding 3. The amount case takes a quantity of 1, so its result cannot come from a
    // proportion on the ten pieces.
    const struct {
        const char* name;
        std::function<void(DocLine&)> adjust;
        const char *taxable, *withholding;
    } cases[] = {
        {"two of ten", [](DocLine& l) { l.toTake = D("2"), l.state = TakePartial, l.taken = D("2"); }, "20", "2"},
        {"an amount", [](DocLine& l) { l.toTake = D("1"), l.state = TakeAmountPartial, l.totImp = M("30"); }, "30",
         "3"},
    };
    long long numDoc = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const long long id = company.add(Doc("C1", ++numDoc, {Row("ONO", "10", "10")}));
        // Gives the source the withholding of its whole row: 10 x 10 = 100, half of it 50, 20 % of
        // that 10. A run that just copied the field would put 10 on the new row, where 2 and 3 are
        // expected.
        c().execute(QStringLiteral("UPDATE MovimentiMagazzino SET CodRit = 'RA', AliqRit = ?, c_TotRit = ? "
                                   "WHERE Numero = ?"),
                    {Value(D("20")), Value(M("10")), Value(company.numeroOf(id))});
        const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun({id}), [&](DocumentsRunInput& in) {
            ASSERT_EQ(in.lines.size(), 1u);
            k.adjust(in.lines[0]);
        });
        ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
        const db::Recordset r = rows(out.buffer[1][13].toInt());
        EXPECT_EQ(r.money("TotImp"), M(k.taxable));
        EXPECT_EQ(r.money("c_TotRit"), M(k.withholding));
    }
}

// Replaces the loaded lines with lines built from scratch, as a caller that does no review on
// screen would pass them. It mixes reviewed lines with one that is not, and checks that amounts,
// states and processed amounts come from the lines rather than from the rows' own prices.
TEST_P(DocumentsRunTest, HandBuiltLinesAsTheInvoiceAtCollection) {
    const long long id = company.add(Doc("C1", 1, {Row("ONO", "1", "500"), Row("ONO", "1", "100"), Row("SPE", "1", "0")}));
    const long long numero = company.numeroOf(id);
    const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun({id}), [&](DocumentsRunInput& in) {
        // With a quantity of 1 the unit price and the total are the same figure, so the line is
        // consistent whichever of the two the run starts from.
        const auto line = [&](long long riga, bool review, int state, const char* amount) {
            DocLine l;
            l.esercizio = 1;
            l.numero = numero;
            l.numRiga = riga;
            // Has to agree with the article on the stored row, and only the third row of the note
            // is SPE.
            l.articolo = riga == 3 ? "SPE" : "ONO";
            l.review = review;
            l.state = state;
            l.toTake = D("1");
            l.totImp = M(amount);
            l.costounitario = D(amount);
            return l;
        };
        // Three ways to end a row: 300 of 500 leaves row 1 open, 40 of 100 closes row 2 as its
        // balance, and the advance bills -50 on a row worth 0.
        in.lines = {line(1, true, TakeAmountPartial, "300"), line(2, true, TakeAmountBalance, "40"),
                    line(3, false, TakeAdvance, "-50")};
    });
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString() << (out.error ? out.error->description.toStdString() : "");
    db::Recordset r = rows(out.buffer[1][13].toInt());
    std::vector<Money> taxable;
    for (; !r.eof(); r.moveNext()) taxable.push_back(r.money("TotImp"));
    // The amounts must arrive in the order of the lines and with their sign; the negative advance
    // is kept as a row of its own.
    EXPECT_EQ(taxable, (std::vector<Money>{M("300"), M("40"), M("-50")}));
    db::Recordset s = c().query(
        QStringLiteral("SELECT * FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? ORDER BY NumRiga"), {Value(numero)});
    EXPECT_EQ(std::pair(s.integer("Stato"), s.money("ImpEvaso")), std::pair(int64_t(7), M("300")));
    s.moveNext();
    EXPECT_EQ(std::pair(s.integer("Stato"), s.money("ImpEvaso")), std::pair(int64_t(10), M("40")));
    s.moveNext();
    // The processed amount follows the sign of what was billed, so the advance leaves -50 and
    // still closes its row.
    EXPECT_EQ(std::pair(s.integer("Stato"), s.money("ImpEvaso")), std::pair(int64_t(10), M("-50")));
    // One open row is enough to keep the whole note at 7, although the other two are closed.
    EXPECT_EQ(header(numero).integer("Stato"), 7);
}

// Four notes of two clients give two invoices. What belongs to a note (its text, its rows, its
// advances) must land in its own client's invoice, and a note with nothing ticked must not open or
// disturb a group.
TEST_P(DocumentsRunTest, GroupsTakeTheirOwnRowsNotesAndAdvances) {
    c().execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, Flags) "
                               "VALUES ('PROF', 'DX', '2', 'FATT', 'VEN', 2)"));
    SourceDocSpec a = Doc("C1", 1, {Row("ONO", "1", "100")});
    a.note = "Nota della notula";
    SourceDocSpec b = Doc("C1", 2, {Row("ONO", "1", "200")});
    SourceDocSpec skipped = Doc("C2", 3, {Row("ONO", "1", "50")});
    SourceDocSpec other = Doc("C2", 4, {Row("ONO", "1", "70")});
    const std::vector<long long> ids = {company.add(a), company.add(b), company.add(skipped), company.add(other)};
    // The code is written twice, as the text key in Codice and as a number in Sng2, and the amount
    // goes into dbl1. The record hangs on the note through its ID, not its registration number.
    const auto advance = [&](long long id, const char* code, const char* amount) {
        c().execute(QStringLiteral("INSERT INTO MovMagExt (IDRec, Tipo, Codice, dbl1, str10, Sng1, Sng2) "
                                   "VALUES (?, 'ACCONTO', ?, ?, 'INC', ?, ?)"),
                    {Value(id), Value(code), Value(M(amount)), Value(D("1")), Value(D(code))});
    };
    advance(ids[0], "1", "10");
    advance(ids[0], "2", "20");
    // Same code as the first advance of the other note. Both notes go into one invoice, so the
    // codes would clash if they were copied unchanged.
    advance(ids[1], "1", "30");
    const long long skippedNumero = company.numeroOf(ids[2]);
    const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun(ids), [&](DocumentsRunInput& in) {
        for (DocLine& l : in.lines)
            if (l.numero == skippedNumero) l.take = false;
    });
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString() << (out.error ? out.error->description.toStdString() : "");
    ASSERT_EQ(out.buffer.size(), 4u);  // the unticked note adds no result row
    EXPECT_EQ(header(20).text("Note"), QStringLiteral("Nota della notula"));
    EXPECT_EQ(rows(20).recordCount(), 2);
    // The second group opens at its first note with rows to take.
    EXPECT_EQ(out.buffer[3][13].toInt(), 21);
    // Only the row of the fourth note, worth 70; the 50 of the unticked one must not slip into the
    // group.
    EXPECT_EQ(rows(21).recordCount(), 1);
    EXPECT_EQ(rows(21).money("TotImp"), M("70"));
    // Goes through the header because the advances know only the ID of their document, while the
    // test knows the invoice by its number.
    db::Recordset adv = c().query(QStringLiteral("SELECT e.Codice, e.dbl1, e.str10, e.Sng2 FROM MovMagExt e "
                                                 "INNER JOIN MovMagTestata h ON h.ID = e.IDRec "
                                                 "WHERE h.Numero = 20 AND e.Tipo = 'ACCONTO' ORDER BY e.Codice"));
    std::vector<std::pair<QString, Money>> advances;
    for (; !adv.eof(); adv.moveNext()) advances.emplace_back(adv.text("Codice"), adv.money("dbl1"));
    // The advances are numbered anew across the group: 1 and 2 from the first note, and the 30
    // that was number 1 on the second note becomes 3.
    EXPECT_EQ(advances, (std::vector<std::pair<QString, Money>>{{"1", M("10")}, {"2", M("20")}, {"3", M("30")}}));
    // The unticked note is untouched but for its recomputed state.
    EXPECT_EQ(header(skippedNumero).integer("Stato"), 7);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Numero = ? AND Stato = 0"),
                       {Value(skippedNumero)}),
              1);
}

// Repricing one row and cancelling another changes the note itself, then the run bills from the
// corrected note. The figures are chosen so that the old price, the new price and the part taken
// all give different totals.
TEST_P(DocumentsRunTest, WritesTheReviewCorrectionsAndReportsMissingDueDates) {
    review();
    const long long id = company.add(Doc("C1", 1, {Row("ONO", "10", "10"), Row("ONO", "5", "10")}));
    const long long numero = company.numeroOf(id);
    DocumentsRunCollaborators with = test::QuietDocumentsRun();
    // Stands in for the creation of due dates and always fails with a reason. That must not stop
    // the run, only add a notice.
    with.createDueDates = [](const ServicesContext&, int, long long) {
        return QStringLiteral("scadenze non create: pagamento inesistente");
    };
    const DocumentsRunOutcome out = test::RunDocuments(
        db, test::DocumentsRun({id}),
        [&](DocumentsRunInput& in) {
            // New price of 12 for row 1, which was stored at 10; the closing false means that the
            // row is not cancelled.
            SourceRowCorrection price{1, numero, 1, SourceRowCorrection::Price{D("12"), D("0"), D("0"), D("0"), D("0"),
                                                                                D("0"), D("12")},
                                      false};
            // Row 2 has no price to change and is only cancelled. Its line is unticked as well, so
            // the run does not try to bill it.
            in.corrections = {price, SourceRowCorrection{1, numero, 2, std::nullopt, true}};
            in.lines[1].take = false;
            // Quantity, state and taken amount are set together, as in the other partial takings
            // here: 4 pieces of 10.
            in.lines[0].toTake = D("4");
            in.lines[0].state = TakePartial;
            in.lines[0].taken = D("4");
        },
        with);
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString() << (out.error ? out.error->description.toStdString() : "");
    db::Recordset s = c().query(
        QStringLiteral("SELECT * FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? ORDER BY NumRiga"), {Value(numero)});
    EXPECT_EQ(s.decimal("Costounitario"), D("12"));
    // The correction applies to all 10 pieces, 10 x 12 = 120 with 26,40 of VAT, although this run
    // takes only 4.
    EXPECT_EQ(s.money("TotImp"), M("120"));  // the whole quantity at the new price
    EXPECT_EQ(s.money("TotIVA"), M("26.4"));
    s.moveNext();
    EXPECT_EQ(s.integer("Stato"), 99);
    // The repriced row gives 120 and the cancelled one still its 5 x 10 = 50.
    EXPECT_EQ(header(numero).money("Imponibile"), M("170"));  // the cancelled row still counts in the note
    EXPECT_EQ(rows(20).money("TotImp"), M("48"));  // 4 at 12
    // The note repriced makes its due dates again, as the invoice makes its own: both say why they have none.
    ASSERT_EQ(out.notices.size(), 2);
    for (const QString& notice : out.notices)
        EXPECT_TRUE(notice.endsWith(QStringLiteral("scadenze non create: pagamento inesistente"))) << notice.toStdString();
}

// A note whose prices include VAT: a reviewed row and the review's price
// correction take their taxable out of the gross amount, as the editor does.
// 10 at 24,40 VAT included is 200,00 + 44,00; the 4 taken are 80,00 + 17,60.
TEST_P(DocumentsRunTest, ReviewedRowsOfAVatInclusiveNoteTakeTheTaxableOutOfTheGrossAmount) {
    review();
    // Stored at 12,20 so that the corrected 24,40 can be told apart from a price left as it was.
    const long long id = company.add(Doc("C1", 1, {Row("ONO", "10", "12.20")}));
    const long long numero = company.numeroOf(id);
    // Turns the note into one with VAT included after it was written; this has to happen before
    // the run loads it, or the lines would be worked out as net.
    c().execute(QStringLiteral("UPDATE MovMagTestata SET flgIVAIncl = ? WHERE ID = ?"), {Value(true), Value(id)});
    const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun({id}), [&](DocumentsRunInput& in) {
        in.corrections = {SourceRowCorrection{
            1, numero, 1,
            SourceRowCorrection::Price{D("24.40"), D("0"), D("0"), D("0"), D("0"), D("0"), D("24.40")}, false}};
        in.lines[0].toTake = D("4");
        in.lines[0].state = TakePartial;
        in.lines[0].taken = D("4");
    });
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
    const db::Recordset source = rows(numero);
    // 10 x 24,40 = 244 gross, divided by 1,22 gives 200 and leaves 44. Adding VAT on top instead
    // would show a taxable of 244.
    EXPECT_EQ(source.money("TotImp"), M("200"));
    EXPECT_EQ(source.money("TotIVA"), M("44"));
    EXPECT_EQ(source.money("TotRiga"), M("244"));
    const db::Recordset taken = rows(out.buffer[1][13].toInt());
    // The unit price stays gross on the new row. Only the totals are split: 4 x 24,40 = 97,60,
    // which is 80 + 17,60.
    EXPECT_EQ(taken.decimal("Costounitario"), D("24.40"));
    EXPECT_EQ(taken.money("TotImp"), M("80"));
    EXPECT_EQ(taken.money("TotIVA"), M("17.60"));
    EXPECT_EQ(header(out.buffer[1][13].toInt()).money("Imponibile"), M("80"));
}

// Two notes of one client, one priced without VAT (a fee of 1.000,00) and one
// with VAT included (122,00), in either order, run grouped by client: each
// goes into an invoice of its own, which keeps the note's choice and bills
// the note's money as its prices mean (not 819,67 nor a taxable 122,00).
TEST_P(DocumentsRunTest, NotesPricedWithAndWithoutVatNeverShareAnInvoice) {
    // Both orders are needed: if the first note decided for the group, a single order would
    // exercise only one of the two possible errors.
    for (const bool inclusiveFirst : {false, true}) {
        SCOPED_TRACE(inclusiveFirst ? "VAT-inclusive note first" : "net note first");
        // The second pass starts again without documents, so the notes and invoices of the first
        // cannot be mixed with its own.
        c().execute(QStringLiteral("DELETE FROM MovimentiMagazzino"));
        c().execute(QStringLiteral("DELETE FROM MovMagTestata"));
        SourceDocSpec net = Doc("C1", 1, {Row("ONO", "1", "1000")});
        SourceDocSpec gross = Doc("C1", 2, {Row("ONO", "1", "122")});
        gross.vatInclusive = true;
        // Keeps the document numbers in step with the order of insertion, so the note meant to
        // come first has number 1 in both passes.
        if (inclusiveFirst) std::swap(net.numDoc, gross.numDoc);
        const std::vector<long long> ids =
            inclusiveFirst ? std::vector{company.add(gross), company.add(net)} : std::vector{company.add(net), company.add(gross)};
        const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun(ids));
        ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
        ASSERT_EQ(out.buffer.size(), 3u);
        std::map<long long, std::string> invoices;  // by the source's NumDoc
        for (size_t i = 1; i < out.buffer.size(); ++i) {
            const db::Recordset h = header(out.buffer[i][13].toInt());
            // Condenses choice and totals into one string, so a failure shows the whole invoice at
            // once. The key is the source's number, which makes the check independent of the order
            // in which the invoices were made.
            invoices[out.buffer[i][3].toInt()] =
                QStringLiteral("%1 %2 + %3 = %4")
                    .arg(h.boolean("flgIVAIncl") ? "IVA inclusa" : "IVA esclusa", h.money("Imponibile").toItalian(2),
                         h.money("Imposta").toItalian(2), h.money("Totale").toItalian(2))
                    .toStdString();
        }
        EXPECT_NE(out.buffer[1][13].toInt(), out.buffer[2][13].toInt());
        // The net note adds its VAT, 1.000 + 220; the gross one takes it out, 122 / 1,22 = 100 and
        // 22.
        EXPECT_EQ(invoices[net.numDoc], "IVA esclusa 1.000,00 + 220,00 = 1.220,00");
        EXPECT_EQ(invoices[gross.numDoc], "IVA inclusa 100,00 + 22,00 = 122,00");
    }
}

// Six pieces are left at 10, so 60 and 13,20 of VAT in the note's currency. At a rate of 2 the
// converted fields are multiplied: 120, 26,40 and a unit price of 20.
TEST_P(DocumentsRunTest, ConvertedAmountsFollowTheNotesRate) {
    review();
    SourceRowSpec row = Row("ONO", "10", "10");
    row.qte = "4";
    const long long id = company.add(Doc("C1", 1, {row}));
    c().execute(QStringLiteral("UPDATE MovMagTestata SET Cambio = ? WHERE ID = ?"), {Value(D("2")), Value(id)});
    const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun({id}));
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
    const db::Recordset r = rows(out.buffer[1][13].toInt());
    EXPECT_EQ(r.money("TotImp"), M("60"));
    EXPECT_EQ(r.money("c_TotImp"), M("120"));
    EXPECT_EQ(r.money("c_TotIva"), M("26.4"));
    EXPECT_EQ(r.decimal("c_Prz"), D("20"));
}

TEST_P(DocumentsRunTest, NumbersRepeatOnlyAcrossNumberingTypes) {
    // Sends notes of type NOTA to a document of type NC, while PROF goes on producing FATT, so one
    // run makes two types.
    c().execute(QStringLiteral("UPDATE TipiDoc SET FlgNewDoc = ?, NewDocTipo = 'NC', NewDocCau = 'VEN' WHERE Codice = 'NOTA'"),
                {Value(true)});
    // The counter holds the number the next document receives: set to 7, it gives 7, the same as
    // the invoices' counter.
    c().execute(QStringLiteral("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('NC', 2026, '', 7)"));
    SourceDocSpec note = Doc("C1", 2, {Row("ONO", "1", "40")});
    note.tipoDoc = "NOTA";
    ParametriGenerazione run =
        test::DocumentsRun({company.add(Doc("C1", 1, {Row("ONO", "1", "100")})), company.add(note)});
    // Both types have to be listed here, since the run now mixes PROF and NOTA sources.
    run.sourceTypes = QStringList{QStringLiteral("PROF"), QStringLiteral("NOTA")};
    const DocumentsRunOutcome out = test::RunDocuments(db, run);
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
    ASSERT_EQ(out.buffer.size(), 3u);
    // Two documents with number 7 in one run are accepted because each type has its own numbering;
    // the last check makes sure that they are not of the same kind.
    EXPECT_EQ(out.buffer[1][9].toInt(), 7);
    EXPECT_EQ(out.buffer[2][9].toInt(), 7);
    EXPECT_NE(out.buffer[1][7].toText(), out.buffer[2][7].toText());
}

// Each source with rows taken names the document made from it; an unticked
// source names none, a later run on a partly taken source names its own
// document, and the source cannot be deleted while that document exists.
TEST_P(DocumentsRunTest, SourcesNameTheDocumentMadeFromThem) {
    // Reads the link by ID so that it works for sources and invoices alike. A null number counts
    // as no link, whatever the other two fields hold.
    const auto link = [&](long long id) {
        const db::Recordset h = c().query(
            QStringLiteral("SELECT Link_TipoDoc, Link_Esercizio, Link_Numero FROM MovMagTestata WHERE ID = ?"), {Value(id)});
        if (h.value(QStringLiteral("Link_Numero")).isNull()) return QStringLiteral("none");
        return QStringLiteral("%1 %2 %3").arg(h.text("Link_TipoDoc")).arg(h.integer("Link_Esercizio")).arg(h.integer("Link_Numero"));
    };
    review();
    std::vector<long long> ids;
    for (int n = 1; n <= 3; ++n) ids.push_back(company.add(Doc("C1", n, {Row("ONO", "10", "10")})));
    const long long unticked = company.add(Doc("C1", 4, {Row("ONO", "1", "10")}));
    ids.push_back(unticked);
    DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun(ids), [&](DocumentsRunInput& in) {
        for (DocLine& l : in.lines) {
            if (l.numero == company.numeroOf(unticked)) l.take = false;
            // Leaves 6 of 10 pieces on the third note for the second run further down.
            if (l.numero == company.numeroOf(ids[2])) l.toTake = D("4"), l.state = TakePartial, l.taken = D("4");
        }
    });
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
    ASSERT_EQ(out.buffer.size(), 4u);
    const long long invoice = out.buffer[1][13].toInt();
    // The three notes share a client and therefore one invoice; the partly taken one names it just
    // like those taken whole.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(link(ids[size_t(i)]), QStringLiteral("FATT 1 %1").arg(invoice)) << i;
    EXPECT_EQ(link(unticked), QStringLiteral("none"));
    const long long invoiceId =
        c().query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"), {Value(invoice)})
            .integer("ID");
    // The link goes one way, from the source to what was made from it.
    EXPECT_EQ(link(invoiceId), QStringLiteral("none"));

    // The rest of the partly taken note goes into a second invoice, which it names from then on.
    out = test::RunDocuments(db, test::DocumentsRun({ids[2]}));
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
    const long long second = out.buffer[1][13].toInt();
    ASSERT_NE(second, invoice);
    // A source holds a single link, so the later document replaces the earlier one; a note that
    // took no part in the second run keeps its own.
    EXPECT_EQ(link(ids[2]), QStringLiteral("FATT 1 %1").arg(second));
    EXPECT_EQ(link(ids[0]), QStringLiteral("FATT 1 %1").arg(invoice));

    // Deleting a pro-forma note is refused while its invoice exists.
    documents::DeleteRequest request;
    request.type = documents::RecuperoParametriTipoDocumento(db.context().documents, QStringLiteral("PROF"));
    request.esercizio = 1;
    request.numero = company.numeroOf(ids[0]);
    request.numDoc = 1;
    const documents::DeleteOutcome refused = documents::DeleteDocument(db.context().documents, request);
    EXPECT_FALSE(refused.deleted);
    ASSERT_EQ(refused.messages.size(), 1u);
    // The message names the invoice by its document number 7 and its date, the way a user sees it,
    // and not by its registration number.
    EXPECT_EQ(refused.messages[0].text, QStringLiteral("Eliminare prima il documento collegato FATT N° 7 del 30/06/2026"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE ID = ?"), {Value(ids[0])}), 1);
}

// The procedure's stock causal moves what was copied into the new document,
// with or without the review, at the source row's unit value.
TEST_P(DocumentsRunTest, TheStockCausalMovesTheQuantityCopied) {
    // With both progressive fields at 1 the causal adds to the unloaded quantity and to the
    // unloaded value, the two figures read back at the end.
    c().execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, progScaQta, progScaVal) "
                               "VALUES ('SCA', 'Scarico', 'X', 1, 1)"));
    // The causal is set on the type of the source, PROF, not on the type of the invoice.
    c().execute(QStringLiteral("UPDATE TipiDoc SET MovMagCau = 'SCA' WHERE Codice = 'PROF'"));
    struct Case {
        const char* name;
        bool review;
        const char* toTake;  // set on the loaded line when not null
        const char* moved;
        const char* value;
    };
    // At 12 a piece the whole row moves 10 and 120, the reviewed part 6 and 72. A movement that
    // ignored the review would show 10 in the last case.
    const Case cases[] = {
        {"WithoutReview", false, nullptr, "10", "120"},
        {"ReviewedWhole", true, nullptr, "10", "120"},
        {"ReviewedPart", true, "6", "6", "72"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // No commit follows, so every case counts from the same stock. Were the first run to stay,
        // the second would read 20 pieces instead of 10.
        db::Transaction undo = c().transaction();
        c().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"), {Value(k.review)});
        const long long id = company.add(Doc("C1", 1, {Row("ONO", "10", "12")}));
        const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun({id}), [&](DocumentsRunInput& in) {
            ASSERT_EQ(in.lines.size(), 1u);
            EXPECT_EQ(in.lines[0].review, k.review);
            if (k.toTake) {
                in.lines[0].toTake = D(k.toTake);
                in.lines[0].state = TakePartial;
                in.lines[0].taken = D(k.toTake);
            }
        });
        ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
        const db::Recordset balance = c().query(
            QStringLiteral("SELECT ProgScarichiQTA, ProgScarichiVAL FROM SaldiMagazzino WHERE CodArt = 'ONO'"));
        ASSERT_FALSE(balance.isEmpty());
        EXPECT_EQ(balance.decimal("ProgScarichiQTA"), D(k.moved));
        EXPECT_EQ(balance.decimal("ProgScarichiVAL"), D(k.value));
    }
}

// NOTA follows FATT's numbering: a number held by either type in the series
// is taken for both, so the billing run (to NOTA) and the documents run (to
// FATT) stop before writing a second document with it; another series or a
// type of another numbering does not hold it.
TEST_P(DocumentsRunTest, ANumberHeldByAnyTypeOfTheNumberingStopsBothRuns) {
    c().execute(QStringLiteral("UPDATE TipiDoc SET TipoDocNum = 'FATT' WHERE Codice = 'NOTA'"));
    struct Case {
        const char* name;
        const char* holderType;
        const char* holderSeries;
        // Numbering that NOTA follows in this case: FATT shares one sequence with the invoices,
        // NOTA gives it one of its own.
        const char* notaNumbering;
        bool billingRun;  // else the documents run
        bool stops;
    };
    // The first two are the same clash seen from either run. The others change one thing each, the
    // series or the numbering, and number 7 becomes free again.
    const Case cases[] = {
        {"InvoiceHoldsTheFeeNotesNumber", "FATT", "", "FATT", true, true},
        {"FeeNoteHoldsTheInvoicesNumber", "NOTA", "", "FATT", false, true},
        {"OtherSeries", "NOTA", "B", "FATT", false, false},
        {"FeeNotesOwnNumbering", "NOTA", "", "NOTA", false, false},
        {"OwnNumberingForTheFeeNote", "FATT", "", "NOTA", true, false},
    };
    // Written before the loop and outside its transactions, so every case finds the note still
    // open.
    const long long source = company.add(Doc("C1", 1, {Row("ONO", "1", "100")}));
    // Puts both counters on 7, the number of the blocking document, so whichever run is tried asks
    // for exactly that one.
    c().execute(QStringLiteral("UPDATE TblNumeri SET NrDoc = 7 WHERE TipoDoc IN ('NOTA', 'FATT')"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        db::Transaction undo = c().transaction();
        c().execute(QStringLiteral("UPDATE TipiDoc SET TipoDocNum = ? WHERE Codice = 'NOTA'"), {Value(k.notaNumbering)});
        // Registration number 900 is far above those the runs give from 20 on, so the only
        // possible clash is on the document number.
        c().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc) "
                                   "VALUES (1, 900, ?, ?, 7)"),
                    {Value(k.holderType), Value(k.holderSeries)});
        // Taken after the blocking document is in, so that a difference can only come from the run
        // itself.
        const QString before = test::RunSnapshot(c());
        RunOutcome out;
        if (k.billingRun) {
            test::ServiceRow service;
            service.codArt = QStringLiteral("ONO");
            out = BillServices(db.context(), test::BillingRun({db.addService(service)}), test::QuietCollaborators());
        } else {
            out = test::RunDocuments(db, test::DocumentsRun({source}));
        }
        if (k.stops) {
            EXPECT_EQ(out.stopIcon, PromptIcon::Error);
            EXPECT_TRUE(out.stopMessage.startsWith(QStringLiteral("Attenzione: il numero documento 7 è già esistente!")))
                << out.stopMessage.toStdString();
            EXPECT_EQ(out.buffer.size(), 1u);
            EXPECT_EQ(test::RunSnapshot(c()), before);
        } else {
            EXPECT_EQ(out.result, 0) << out.stopMessage.toStdString();
            EXPECT_EQ(out.buffer.size(), 2u);
            // With no clash the run must use 7 and not move on to 8 because another document
            // happens to hold it elsewhere.
            EXPECT_EQ(out.buffer[1][9].toInt(), 7);
        }
    }
}

// A host whose extension vetoes "DocMngSave" for one document.
class VetoingHost : public host::ProgramHost {
public:
    // Registers itself for the whole process and leaves null behind when it is destroyed, so it
    // has to live in a block that encloses just the run it is meant for.
    explicit VetoingHost(long long numero) : numero_(numero) { host::SetProgramHost(this); }
    ~VetoingHost() override { host::SetProgramHost(nullptr); }
    int RaiseHook(const QVariantList& event, QVariant*) override {
        ++calls;
        // Returns 1 for the one document to refuse and 0 for any other event. QVariantList::value
        // gives an empty variant for a missing position, so shorter events are harmless.
        return event.value(0).toString() == QLatin1String("DocMngSave") && event.value(2).toLongLong() == numero_ ? 1 : 0;
    }
    int calls = 0;

private:
    long long numero_;
};

TEST_P(DocumentsRunTest, AStopLeavesTheDatabaseAsItWas) {
    review();
    std::vector<long long> ids;
    // Enough notes for a run to be well under way when it stops: the blocks below let it fail at
    // the third, sixth and thirtieth document.
    for (int n = 1; n <= 60; ++n) ids.push_back(company.add(Doc("C1", n, {Row("ONO", "3", "10"), Row("SPE", "1", "5")})));
    // Cancels a row of the first note, so every run also carries a change to a source that has to
    // be undone with the rest.
    const auto corrected = [&](DocumentsRunInput& in) {
        in.corrections = {SourceRowCorrection{1, in.sources[0].numero, 2, std::nullopt, true}};
    };
    const QString before = test::RunSnapshot(c());
    // Shared checks of a stop: the outcome is neither done nor nothing to do, no result row
    // remains and the database equals the first snapshot. The blocks that alter the database first
    // need a snapshot of their own and repeat the checks against it.
    const auto stopped = [&](const DocumentsRunOutcome& out) {
        EXPECT_NE(out.result, DocumentsRunDone);
        EXPECT_NE(out.result, DocumentsRunNothing);
        EXPECT_EQ(out.buffer.size(), 1u);
        EXPECT_EQ(test::RunSnapshot(c()), before);
    };
    {
        SCOPED_TRACE("veto");
        VetoingHost host(25);
        const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun(ids, false), corrected);
        stopped(out);
        // One document per note from number 20 on makes 25 the sixth: 20, 21, 22, 23, 24, 25. Six
        // calls also show that no document is tried after the refusal.
        EXPECT_EQ(host.calls, 6);
        EXPECT_TRUE(out.stopMessage.contains(QStringLiteral("rifiutato")));
    }
    {
        SCOPED_TRACE("a database error at the 30th document");
        // Takes registration number 49, which the run reaches at its thirtieth document: 20 + 29.
        c().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc) VALUES (1, 49, 'ALTRO')"));
        const QString withBlocker = test::RunSnapshot(c());
        const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun(ids, false), corrected);
        EXPECT_GT(out.result, 0);
        ASSERT_TRUE(out.error.has_value());
        EXPECT_EQ(out.buffer.size(), 1u);
        EXPECT_EQ(test::RunSnapshot(c()), withBlocker);
        // Removes the obstacle again, because the next block reuses the same notes and numbers.
        c().execute(QStringLiteral("DELETE FROM MovMagTestata WHERE Numero = 49"));
    }
    {
        SCOPED_TRACE("a closed stock");
        // A closing date on the year is enough for the run to refuse; unlike the case above it
        // ends as a stop with a message, not as a database error.
        c().execute(QStringLiteral("UPDATE TbEsercizi SET dtChiusuraMag = ? WHERE escznum = 1"),
                    {Value(LocalDateTime(QDate(2026, 5, 31)))});
        const QString closed = test::RunSnapshot(c());
        const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun(ids, false), corrected);
        EXPECT_EQ(out.result, DocumentsRunStopped);
        EXPECT_EQ(out.stopMessage, QStringLiteral("Impossibile aggiornare! Esercizio chiuso!"));
        EXPECT_EQ(out.buffer.size(), 1u);
        EXPECT_EQ(test::RunSnapshot(c()), closed);
        c().execute(QStringLiteral("UPDATE TbEsercizi SET dtChiusuraMag = NULL WHERE escznum = 1"));
    }
    {
        SCOPED_TRACE("a document number already in use");
        // Invoice numbers start at 7, so 7 and 8 are free and the third document is the first to
        // need 9.
        c().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc) "
                                   "VALUES (1, 900, 'FATT', '', 9)"));
        const QString withInvoice = test::RunSnapshot(c());
        const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun(ids, false), corrected);
        EXPECT_EQ(out.result, DocumentsRunStopped);
        EXPECT_EQ(out.stopIcon, PromptIcon::Error);
        EXPECT_TRUE(out.stopMessage.startsWith(QStringLiteral("Attenzione: il numero documento 9 è già esistente!")));
        EXPECT_EQ(out.buffer.size(), 1u);
        EXPECT_EQ(test::RunSnapshot(c()), withInvoice);
    }
}

TEST_P(DocumentsRunTest, InsideACallersTransactionARunIsASavepoint) {
    const long long id = company.add(Doc("C1", 1, {Row("ONO", "1", "100")}));
    db::Transaction outer = c().transaction();
    ASSERT_EQ(test::RunDocuments(db, test::DocumentsRun({id})).result, DocumentsRunDone);
    // The run may end only its own savepoint; committing the caller's transaction would make the
    // rollback below come too late.
    EXPECT_TRUE(c().inTransaction());
    outer.rollback();
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT'")), 0);
    // The rollback also gives the note back its open state, so it could be billed again.
    EXPECT_EQ(header(company.numeroOf(id)).integer("Stato"), 0);
}

TEST_P(DocumentsRunTest, ASourceChangedMeanwhileIsLeftOut) {
    review();
    const long long a = company.add(Doc("C1", 1, {Row("ONO", "10", "10")}));
    const long long b = company.add(Doc("C2", 2, {Row("ONO", "10", "10")}));
    // The change falls between loading and generating: the line still carries the old Qte while
    // the database says 3. Billing it would take pieces that are already gone.
    const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun({a, b}), [&](DocumentsRunInput&) {
        // Another workstation takes part of the first note after the rows were loaded.
        c().execute(QStringLiteral("UPDATE MovimentiMagazzino SET Qte = 3 WHERE Numero = ?"), {Value(company.numeroOf(a))});
    });
    ASSERT_EQ(out.result, DocumentsRunDone);
    ASSERT_EQ(out.leftOut.size(), 1);
    EXPECT_TRUE(out.leftOut[0].startsWith(QStringLiteral("PROF N° 1 del")));
    // The run goes on without the changed note and reports only the one of C2.
    EXPECT_EQ(out.buffer.size(), 2u);
    // A note left out is not even recomputed, unlike an unticked one, which moves to 7.
    EXPECT_EQ(header(company.numeroOf(a)).integer("Stato"), 0);
}

TEST_P(DocumentsRunTest, TwoProcessesTakeEveryRowOnce) {
    std::vector<long long> ids;
    // Takes the client's digit for the hundreds, so C1 has notes 101 to 110 and C2 201 to 210 and
    // no number repeats.
    for (const char* client : {"C1", "C2"})
        for (int n = 1; n <= 10; ++n)
            ids.push_back(company.add(Doc(client, (client[1] - '0') * 100 + n, {Row("ONO", "1", "10")})));
    // Each process selects and loads for itself with its own context, so both may hold the same
    // open rows before either writes.
    const std::vector<int> codes = test::RunOnTwoWorkstations(db, [&](ServicesContext& context, int) {
        ParametriGenerazione run = test::DocumentsRun(ids);
        QString refusal;
        DocumentsRunInput input;
        input.sources = SelectSourceDocuments(context, run, refusal);
        input.lines = LoadSourceRows(context, input.sources);
        // Has to be copied by hand here, as the input is put together without the helper the other
        // tests use.
        input.generationDate = run.generationDate;
        const DocumentsRunOutcome out = GenerateDocuments(context, input, test::QuietDocumentsRun());
        // Folds the outcome into an exit code: 0 for done, 9 for nothing left, 92 for anything
        // else, so that an error cannot pass for an empty run.
        return out.result == DocumentsRunDone ? 0 : out.result == DocumentsRunNothing ? 9 : 92;
    });
    // One process takes all the notes and the other must end cleanly with nothing, neither failing
    // nor billing a remainder.
    EXPECT_EQ(codes, (std::vector<int>{0, 9}));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT'")), 2);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(DISTINCT NumDoc) FROM MovMagTestata WHERE TipoDoc = 'FATT'")), 2);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE TipoDoc = 'FATT'")), 20);
    // Twenty rows that point to twenty different notes: no note was taken twice and none was
    // missed.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(DISTINCT RifNumero) FROM MovimentiMagazzino WHERE TipoDoc = 'FATT'")),
              20);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'PROF' AND Stato = 10")), 20);
}

// A TEST_P body runs only once its suite is given parameters; this line supplies the engines for
// all the tests above.
VELMARP_ON_BOTH_ENGINES(DocumentsRunTest);

}  // namespace
}  // namespace velmarp::services
