// The services billing run: a run worked out by hand on both engines, the
// refusals, the numbering, a long run against runs of one client each, a
// failure half-way and two processes billing at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "billing/ServicesBilling.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "core/RunningOperation.h"
#include "db/Connection.h"
#include "duedates/SavedDocumentDueDates.h"
#include "errors/ErrorNumbers.h"
#include "seeds/PaymentSeeds.h"
#include "services/BillingFixture.h"
#include "stock/StockMovement.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"

namespace velmarp::services {
namespace {

using test::D;
using test::M;

// Every row of the tables a run writes, in key order, as text.
QString Snapshot(db::Connection& c) {
    // Comparing two of these texts taken around a run shows whether it left anything behind. The
    // counters, Contatori and TblNumeri, are read along with the documents, so a run that is
    // undone but keeps a number it took shows up as a difference too. The fixed orders matter:
    // without them the same rows could come back in another sequence and look like a change.
    return test::RowsAsText(c, {"SELECT * FROM Servizi ORDER BY ID",
                                "SELECT * FROM MovMagTestata ORDER BY Esercizio, Numero",
                                "SELECT * FROM MovimentiMagazzino ORDER BY Esercizio, Numero, NumRiga",
                                "SELECT * FROM MovMagExt ORDER BY IDRec, Tipo, Codice",
                                "SELECT * FROM Contatori ORDER BY CTEsercizio, CTQuale",
                                "SELECT * FROM TblNumeri ORDER BY TipoDoc, Anno, Serie"});
}

// Every row of every company table but the work tables and the version
// stamp, in the order of all its columns, as text: one line a row, led by its table.
QStringList WholeDatabase(db::Connection& c) {
    QStringList lines;
    // The tables come from the connection's own catalogue, so a table added to the catalogue joins
    // the comparison without a change here.
    for (const db::TableDef& table : c.catalogue()->tables) {
        if (table.workTable || table.name == QLatin1String("SchemaVersion")) continue;
        QStringList positions;
        // SQL counts the columns of an ORDER BY from 1, so a table of three columns is read with
        // ORDER BY 1, 2, 3. Sorting on all of them leaves only identical rows tied, and so the
        // order in which rows were inserted cannot show as a difference.
        for (size_t i = 1; i <= table.columns.size(); ++i) positions << QString::number(i);
        db::Recordset r = c.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                      .arg(c.dialect().identifier(table.name), positions.join(QStringLiteral(", "))));
        for (; !r.eof(); r.moveNext()) {
            QString line = table.name;
            for (int i = 0; i < r.fieldCount(); ++i) line += QLatin1Char('|') + r.value(i).toText();
            lines << line;
        }
    }
    return lines;
}

// The first line where two databases differ, empty when they hold the same rows.
std::string FirstDifference(const QStringList& a, const QStringList& b) {
    // QStringList::value gives an empty string past the end, so the loop can run to the longer
    // list. Lines made by WholeDatabase start with a table name and are not empty, which is why a
    // row present in one database alone counts as a difference.
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return (a.value(i) + QStringLiteral("\n") + b.value(i)).toStdString();
    // An empty answer lets the caller compare with "", so that a failing test prints the two
    // differing lines and not two whole databases.
    return {};
}

// Each test gets a fresh database on the engine given as its parameter, filled with the billing
// company before the body starts. Tests therefore count on the first numbers the company's
// counters hand out: registration 20 and fee note 5, then 21 and 6.
class ServicesBilling : public ::testing::TestWithParam<db::Engine> {
protected:
    test::ServicesDatabase db{GetParam()};
    ServicesBilling() {
        test::AddBillingCompany(db);
        // Fee notes name their payment terms: Beta's own.
        db.connection().execute(QStringLiteral("UPDATE TbClient SET cmclcocopa = 'BB' WHERE cmclcodcli = 'C2'"));
    }

    // Adds one service and returns its ID, the handle that runs, skipped lists and link checks
    // use. `kind` ends in TipoZaru: 0 is a fee, 1 an expense, and 99 a manual collection row that
    // runs leave out.
    long long service(const char* client, QDate day, const char* art, const char* qta, const char* prz,
                      const char* codIva, int kind = 0) {
        test::ServiceRow r;
        r.codice = QString::fromLatin1(client);
        r.data = day;
        r.codArt = QString::fromLatin1(art);
        r.des = QStringLiteral("Servizio ") + r.codArt;
        r.qta = QString::fromLatin1(qta);
        r.prz = QString::fromLatin1(prz);
        r.codIva = QString::fromLatin1(codIva);
        // Only code "22" carries a rate. Every other code, the empty one included, is stored with
        // rate 0, so a service without a code shows whether billing takes code and rate from the
        // client.
        r.aliquota = r.codIva == QLatin1String("22") ? QStringLiteral("22") : QStringLiteral("0");
        r.tipoZaru = kind;
        return db.addService(r);
    }
    // Looks only in year 1, which the runs here write to. The recordset is empty when no document
    // has that registration number, so callers that need one check this first.
    db::Recordset header(long long numero) {
        return db.connection().query(QStringLiteral("SELECT * FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"),
                                     {Value(numero)});
    }
};

// One document row as it should be stored. The figures stay text until D and M turn them into
// decimals and money for the comparison, so a price such as 12.4048 is written here exactly as
// expected.
struct ExpectedRow {
    const char* articolo;
    const char* qta;
    const char* prezzo;
    const char* codIva;
    const char* aliquota;
    const char* codRit;
    const char* aliqRit;
    int tipoZaru;
    const char* totImp;
    const char* totIva;
};

// Runs the billing with the host's due-date function set to the collections' own one, then reads
// the stored instalments back through the registration number: 20 for Alfa's document and 21 for
// Beta's.
TEST_P(ServicesBilling, DocumentsGetTheirDueDatesFromTheHostsEngine) {
    schema::SeedPaymentTerms(db.connection());
    test::TestHost host;
    host.dueDates = [](const documents::DocumentContext& ctx, int esercizio, long long numero) {
        return collections::DueDatesForSavedDocument(ctx, esercizio, numero);
    };
    const long long alfa = service("C1", {2026, 3, 10}, "ONO", "1", "100", "22");
    const long long beta = service("C2", {2026, 3, 10}, "ONO", "1", "100", "N4");
    const BillingOutcome out = BillServices(db.context(), test::BillingRun({alfa, beta}), test::QuietCollaborators());
    ASSERT_EQ(out.result, BillingDone) << out.stopMessage.toStdString();

    // Alfa pays cash ("RD"): one instalment of what the document leaves to pay, inside the run.
    db::Recordset due = db.connection().query(
        QStringLiteral("SELECT s.TotScad, r.NRata, r.Importo, r.DataScad FROM Scadenze s INNER JOIN ScadRighe r "
                       "ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero WHERE s.NumRegMag = 20 ORDER BY r.NRata"));
    ASSERT_EQ(due.recordCount(), 1);
    // With a single instalment the whole total must sit on it. The check that it is above zero
    // keeps two empty amounts from passing as equal.
    EXPECT_EQ(due.money("Importo"), due.money("TotScad"));
    EXPECT_GT(due.money("Importo"), M("0"));
    // Cash falls due on the document's own date, the run's 30 June 2026.
    EXPECT_EQ(due.dateTime("DataScad"), LocalDateTime(QDate(2026, 6, 30)));
    // Beta by bank transfer at 30 days ("BB").
    due = db.connection().query(
        QStringLiteral("SELECT s.TotScad, r.Importo, r.DataScad FROM Scadenze s INNER JOIN ScadRighe r "
                       "ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero WHERE s.NumRegMag = 21"));
    ASSERT_EQ(due.recordCount(), 1);
    EXPECT_EQ(due.money("Importo"), due.money("TotScad"));
    // Thirty days from 30 June 2026 is 30 July.
    EXPECT_EQ(due.dateTime("DataScad"), LocalDateTime(QDate(2026, 7, 30)));
    EXPECT_TRUE(out.notices.isEmpty()) << out.notices.join(" | ").toStdString();
}

// A party without payment terms gets no document of a type that requires
// them, as the editor would not save one: it would have no due dates, and
// the collections would never see it. Its services stay open and the result
// list says why; the other parties are billed as ever.
TEST_P(ServicesBilling, APartyWithoutPaymentTermsIsLeftOutWhereTheTypeRequiresThem) {
    schema::SeedPaymentTerms(db.connection());
    test::TestHost host;
    host.dueDates = [](const documents::DocumentContext& ctx, int esercizio, long long numero) {
        return collections::DueDatesForSavedDocument(ctx, esercizio, numero);
    };
    // Takes away the terms the fixture's constructor gave Beta. Alfa keeps its own, so the two
    // parties differ on the point under test.
    db.connection().execute(QStringLiteral("UPDATE TbClient SET cmclcocopa = NULL WHERE cmclcodcli = 'C2'"));
    const QString leftOut =
        QStringLiteral("NOTA non generato - C.C2 Beta Luigi: condizioni di pagamento mancanti nell'anagrafica");
    // One setting of the fee notes' type and what it must mean for Beta. Categories "PA" and "PF"
    // require payment terms by themselves, while "DT" requires them only when the type also posts
    // to accounting.
    struct Case {
        const char* name;
        const char* category;  // of the fee notes' type
        bool posted;           // the type posts to accounting
        bool withAlfa;         // Alfa, with terms, billed in the same run
        bool betaBilled;
    };
    const Case cases[] = {
        {"FeeNote", "PA", false, true, false},
        {"ProFormaNote", "PF", false, true, false},
        {"PostedToAccounting", "DT", true, true, false},
        {"OnlyThePartyWithoutTerms", "PA", false, false, false},
        {"TypeWithoutTerms", "DT", false, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // This transaction is not committed, so each case's changes to the type, its services and
        // its documents are dropped when the loop body ends and the next case starts from the same
        // company. The billing run works inside it.
        db::Transaction undo = db.connection().transaction();
        db.connection().execute(QStringLiteral("UPDATE TipiDoc SET Categoria = ?, FlgMovCont = ? WHERE Codice = 'NOTA'"),
                                {Value(k.category), Value(k.posted)});
        std::vector<long long> ids;
        // Alfa's service goes in first so that Beta's result is the last row of the buffer, where
        // the checks below look for it.
        if (k.withAlfa) ids.push_back(service("C1", {2026, 3, 10}, "ONO", "1", "100", "22"));
        const long long beta = service("C2", {2026, 3, 10}, "ONO", "1", "100", "22");
        ids.push_back(beta);
        const QString before = Snapshot(db.connection());

        const BillingOutcome out = BillServices(db.context(), test::BillingRun(ids), test::QuietCollaborators());
        ASSERT_EQ(out.result, BillingDone) << out.stopMessage.toStdString();
        // The buffer holds an empty row 0 and one row for each party, billed or not. With Alfa
        // that makes 2 + 1 = 3 rows, without it 1 + 1 = 2; a party left out still needs its row to
        // carry the reason.
        ASSERT_EQ(out.buffer.size(), ids.size() + 1);
        const std::vector<Value>& betaRow = out.buffer.back();
        EXPECT_EQ(betaRow[5].toText(), QStringLiteral("SERVIZI - C.C2 Beta Luigi"));
        const long long betaDocuments =
            db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE Contropartita = 'C2'"));
        if (k.betaBilled) {
            EXPECT_EQ(betaDocuments, 1);
            // Column 7 holds the type of the document made and column 11 the line of text shown
            // for it. For a party left out column 7 is empty and column 11 gives the reason.
            EXPECT_EQ(betaRow[7].toText(), QStringLiteral("NOTA"));
            EXPECT_EQ(out.notices.size(), 1) << "no due dates without terms, and the run says so";
        } else {
            EXPECT_EQ(betaDocuments, 0);
            EXPECT_EQ(betaRow[11].toText(), leftOut);
            EXPECT_TRUE(betaRow[7].toText().isEmpty()) << "no document to open or print";
            // COALESCE reads a missing state as 0, so the service counts as open whether Stato is
            // NULL or 0.
            EXPECT_EQ(db.count(QStringLiteral("SELECT COALESCE(Stato, 0) FROM Servizi WHERE ID = %1").arg(beta)), 0);
            EXPECT_TRUE(out.notices.isEmpty()) << out.notices.join(" | ").toStdString();
        }
        // Only without Alfa can the snapshots be equal, since Alfa's document takes numbers and
        // writes rows of its own.
        if (!k.withAlfa) EXPECT_EQ(Snapshot(db.connection()), before) << "no number taken, nothing written";
        // Whatever was made, the collections see it.
        EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata h WHERE h.CodPag <> '' AND NOT EXISTS "
                                          "(SELECT 1 FROM Scadenze s WHERE s.Esercizio = h.Esercizio AND "
                                          "s.NumRegMag = h.Numero)")),
                  0);
    }
}

// "RA" leaving half the fee out: by hand, a fee of 1,000.00 with C.P.A.
// 40.00 and VAT 22 % totals 1,268.80; 20 % on the subject 500.00 withholds
// 100.00 on the row, the header and the certificate; the due date is 1,168.80.
TEST_P(ServicesBilling, ACodeSparingHalfTheFeeWithholdsOnTheSubjectHalf) {
    schema::SeedPaymentTerms(db.connection());
    // The 50 in dbl3 is the percentage of the fee kept out of the withholding: of 1,000.00 only
    // 500.00 stays subject, and the 20 % is taken on that.
    db.connection().execute(QStringLiteral("UPDATE Tabelle SET dbl3 = ? WHERE Cat = 'RI' AND Cod = 'RA'"), {Value(D("50"))});
    test::TestHost host;
    host.dueDates = [](const documents::DocumentContext& ctx, int esercizio, long long numero) {
        return collections::DueDatesForSavedDocument(ctx, esercizio, numero);
    };
    const long long fee = service("C1", {2026, 3, 10}, "ONO", "1", "1000", "22");
    const BillingOutcome out = BillServices(db.context(), test::BillingRun({fee}), test::QuietCollaborators());
    ASSERT_EQ(out.result, BillingDone) << out.stopMessage.toStdString();

    const db::Recordset h = header(20);
    // VAT is due on fee and C.P.A. together: 22 % of 1,040.00 is 228.80, which brings the total to
    // 1,268.80. The withholding does not lower this total; it comes off only in what is left to
    // pay.
    EXPECT_EQ(h.money("Totale"), M("1268.80"));
    EXPECT_EQ(h.money("c_TotImpRit"), M("500"));
    EXPECT_EQ(h.money("c_TotRit"), M("100"));
    EXPECT_EQ(db.connection()
                  .query(QStringLiteral("SELECT c_TotRit FROM MovimentiMagazzino WHERE Numero = 20 AND CodRit = 'RA'"))
                  .money("c_TotRit"),
              M("100"));
    const db::Recordset cert =
        db.connection().query(QStringLiteral("SELECT c_TotImp, c_TotRit, cTotCorrisp FROM qry_Certificazioni WHERE Numero = 20"));
    ASSERT_FALSE(cert.isEmpty());
    // The certificate reports the whole fee, not the subject half that the header keeps in
    // c_TotImpRit. What was paid is then 1,000.00 - 100.00 = 900.00.
    EXPECT_EQ(cert.money("c_TotImp"), M("1000"));
    EXPECT_EQ(cert.money("c_TotRit"), M("100"));
    EXPECT_EQ(cert.money("cTotCorrisp"), M("900"));
    // Summed over the instalments, so the check does not depend on how many the terms make:
    // 1,268.80 - 100.00 = 1,168.80.
    EXPECT_EQ(db.connection()
                  .query(QStringLiteral("SELECT SUM(r.Importo) AS Importo FROM Scadenze s INNER JOIN ScadRighe r ON "
                                        "r.Esercizio = s.Esercizio AND r.Numero = s.Numero WHERE s.NumRegMag = 20"))
                  .money("Importo"),
              M("1168.80"));
}

// One run over nine services, checked from end to end: result, notices, progress calls, buffer,
// headers, rows, VAT summaries, service links and counters. The amounts are worked out by hand, so
// a changed service here means working out again the figures further down.
TEST_P(ServicesBilling, WorkedRunForTwoClients) {
    // Alfa: an expense, two fees (one priced with seven decimals and no VAT
    // code, taking the client's); withholding RA 20 % on fees; C.P.A. 4 % of
    // the fees. Beta: exempt from withholding, a VAT-exempt fee, payment
    // terms whose due dates the engine reports on; its default VAT code has
    // rate 0, which the C.P.A. row follows.
    const long long s1 = service("C1", {2026, 3, 10}, "ONO", "2", "150", "22");
    // Added after s1 but dated five days earlier, so it must become row 1 of Alfa's document. s1
    // and s3 share a date and follow in the order they were added, as rows 2 and 3.
    const long long s2 = service("C1", {2026, 3, 5}, "SPE", "1", "50", "22", 1);
    // The price is stored with five decimals, 10.12346, and the row amount with two, 10.12. The
    // empty code is replaced by Alfa's own "22".
    const long long s3 = service("C1", {2026, 3, 10}, "ONO", "1", "10.1234567", "");
    const long long s4 = service("C2", {2026, 4, 1}, "ONO", "1", "200", "E15");
    const long long s5 = service("C2", {2026, 4, 2}, "ONO", "1", "100", "22");
    // Left out: suspended, billed already, a party not in the registry, a manual collection row.
    test::ServiceRow suspended;
    suspended.sospeso = true;
    const long long s6 = db.addService(suspended);
    test::ServiceRow billed;
    billed.stato = 10;
    const long long s7 = db.addService(billed);
    // C9 is in no archive at all, so its service is merely skipped. A party known to Anagrafiche
    // but not to TbClient stops the run instead, as AMissingClientOrAFailedCounterStopsTheWholeRun
    // shows.
    const long long s8 = service("C9", {2026, 3, 1}, "ONO", "1", "10", "22");
    const long long s9 = service("C1", {2026, 3, 1}, "", "1", "10", "22", 99);

    std::vector<QString> dueDateCalls;
    BillingCollaborators with = test::QuietCollaborators();
    // Stands in for the due-date engine. It reads the terms back from the stored header, so the
    // header must be written before this is called, and on the same connection, because the run
    // has not committed yet.
    with.createDueDates = [&](const ServicesContext& ctx, int esercizio, long long numero) {
        // The due dates must belong to the run's transaction; otherwise a later failure would undo
        // the document and leave its due dates behind.
        EXPECT_TRUE(ctx.connection().inTransaction());
        const QString terms =
            ctx.connection()
                .query(QStringLiteral("SELECT CodPag FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                       {Value(esercizio), Value(numero)})
                .text(QStringLiteral("CodPag"));
        dueDateCalls.push_back(QString::number(numero));
        // A text returned here does not stop the run. It comes back among the notices, led by the
        // document's type, number and party; an empty text gives no notice.
        return terms == QLatin1String("BB") ? QStringLiteral("piano di pagamento non valido, scadenze non generate")
                                            : QString();
    };
    std::vector<int> progressModes;
    with.progress = [&](int mode, const QString&, double) {
        progressModes.push_back(mode);
        // The run must hold its operation name during each progress call, and the check after the
        // run expects it to be released. The title has to match to the letter.
        EXPECT_EQ(RunningOperation::current(), std::optional<QString>("Generazione documenti da servizi"))
            << "no command may start while the progress window lets events through";
    };

    const BillingOutcome out = BillServices(db.context(), test::BillingRun({s1, s2, s3, s4, s5, s6, s7, s8, s9}), with);

    ASSERT_EQ(out.result, BillingDone) << out.stopMessage.toStdString();
    // The skipped services are listed in the order they were handed over, here the four that are
    // not billable.
    EXPECT_EQ(out.skipped, (std::vector<long long>{s6, s7, s8, s9}));
    EXPECT_EQ(dueDateCalls, (std::vector<QString>{"20", "21"}));
    EXPECT_EQ(out.notices,
              QStringList{QStringLiteral("NOTA N° 6 - C.C2: piano di pagamento non valido, scadenze non generate")});
    // The first progress call has mode 4 and the last mode 0; the modes in between are not
    // checked.
    EXPECT_EQ(progressModes.front(), 4);
    EXPECT_EQ(progressModes.back(), 0);
    EXPECT_FALSE(RunningOperation::current());

    // The result buffer: row 0 empty, then one row per document.
    ASSERT_EQ(out.buffer.size(), 3u);
    EXPECT_TRUE(out.buffer[0][1].isEmpty());
    const std::vector<Value>& first = out.buffer[1];
    ASSERT_EQ(first.size(), size_t(RunResultColumns));
    EXPECT_EQ(first[1].toText(), QStringLiteral("SERVIZI"));
    EXPECT_EQ(first[0].toText(), QString());
    EXPECT_EQ(first[5].toText(), QStringLiteral("SERVIZI - C.C1 Alfa S.r.l."));
    EXPECT_EQ(first[6].toInt(), 1);
    EXPECT_EQ(first[7].toText(), QStringLiteral("NOTA"));
    EXPECT_EQ(first[8].toText(), QString());
    // Column 9 is the number printed on the document, 5, and not the registration number 20, which
    // comes from a separate counter.
    EXPECT_EQ(first[9].toInt(), 5);
    EXPECT_EQ(first[10].toDateTime(), LocalDateTime(QDate(2026, 6, 30)));
    EXPECT_EQ(first[11].toText(), QStringLiteral("NOTA N° 5 del 30/06/2026 - C.C1 Alfa S.r.l."));
    EXPECT_TRUE(first[12].isEmpty());
    EXPECT_EQ(out.buffer[2][11].toText(), QStringLiteral("NOTA N° 6 del 30/06/2026 - C.C2 Beta Luigi"));

    // Headers: registration numbers 20 and 21, document numbers 5 and 6.
    const db::Recordset alfa = header(20);
    ASSERT_FALSE(alfa.isEmpty());
    EXPECT_EQ(alfa.text("TipoDoc"), QStringLiteral("NOTA"));
    EXPECT_EQ(alfa.integer("NumDoc"), 5);
    EXPECT_EQ(alfa.dateTime("DataDoc").date(), QDate(2026, 6, 30));
    EXPECT_EQ(alfa.dateTime("DataReg").date(), QDate(2026, 6, 30));
    EXPECT_EQ(alfa.text("Causale"), QStringLiteral("VEN"));
    EXPECT_EQ(alfa.text("Deposito"), QStringLiteral("000"));
    EXPECT_EQ(alfa.text("Contropartita"), QStringLiteral("C1"));
    EXPECT_EQ(alfa.text("CodDest"), QStringLiteral("C1"));
    EXPECT_EQ(alfa.integer("NrDest"), 2);  // the lowest of its default destinations
    EXPECT_EQ(alfa.text("CodPag"), QStringLiteral("RD"));
    // The client's note is stored with a line break at its end, which is part of the expected
    // text.
    EXPECT_EQ(alfa.text("Note"), QStringLiteral("Pagamento a 30 giorni\n"));
    EXPECT_EQ(alfa.text("CodVal"), QStringLiteral("EUR"));
    // 50 + 300 + 10.12 + 12.40 = 372.52; VAT 22 % = 81.9544 → 81.95; withholding 20 % of 310.12.
    EXPECT_EQ(alfa.money("Imponibile"), M("372.52"));
    // The header's VAT is worked out on the total of each code, not added up from the rows. Alfa's
    // rows round to 11 + 66 + 2.23 + 2.73 = 81.96, while 22 % of 372.52 gives 81.95, and the
    // header must show the latter.
    EXPECT_EQ(alfa.money("Imposta"), M("81.95"));
    EXPECT_EQ(alfa.money("Totale"), M("454.47"));
    // Only the two fees are subject to withholding: 300 + 10.12 = 310.12. The expense of 50 and
    // the C.P.A. stay out, and 20 % gives 62.024, stored as 62.02.
    EXPECT_EQ(alfa.money("c_TotImpRit"), M("310.12"));
    EXPECT_EQ(alfa.money("c_TotRit"), M("62.02"));
    const db::Recordset beta = header(21);
    EXPECT_EQ(beta.integer("NumDoc"), 6);
    EXPECT_EQ(beta.integer("NrDest"), 0);
    EXPECT_EQ(beta.text("CodPag"), QStringLiteral("BB"));
    // 200 exempt + 100 at 22 % + C.P.A. 12 on the client's rate-0 code.
    EXPECT_EQ(beta.money("Imponibile"), M("312"));
    EXPECT_EQ(beta.money("Imposta"), M("22"));
    EXPECT_EQ(beta.money("Totale"), M("334"));
    EXPECT_EQ(beta.money("c_TotRit"), M("0"));

    // The C.P.A. row closes each document, has TipoZaru 2 and takes the client's default VAT code,
    // not that of the fees: "22" for Alfa, "N4" for Beta. Its price keeps more decimals than its
    // amount: 4 % of 310.12 is 12.4048, and the amount is 12.40.
    const std::vector<std::pair<long long, std::vector<ExpectedRow>>> documents = {
        {20,
         {{"SPE", "1", "50", "22", "22", "", "0", 1, "50", "11"},
          {"ONO", "2", "150", "22", "22", "RA", "20", 0, "300", "66"},
          {"ONO", "1", "10.12346", "22", "22", "RA", "20", 0, "10.12", "2.23"},
          {"CPA", "1", "12.4048", "22", "22", "", "0", 2, "12.4", "2.73"}}},
        {21,
         {{"ONO", "1", "200", "E15", "0", "", "0", 0, "200", "0"},
          {"ONO", "1", "100", "22", "22", "", "0", 0, "100", "22"},
          {"CPA", "1", "12", "N4", "0", "", "0", 2, "12", "0"}}},
    };
    for (const auto& [numero, expected] : documents) {
        db::Recordset rows = db.connection().query(
            QStringLiteral("SELECT * FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? ORDER BY NumRiga"),
            {Value(numero)});
        // The count is asserted first so that the loop below does not read past the last row when
        // a document comes out short.
        ASSERT_EQ(rows.recordCount(), int(expected.size())) << numero;
        for (size_t i = 0; i < expected.size(); ++i, rows.moveNext()) {
            const ExpectedRow& e = expected[i];
            const std::string where = std::to_string(numero) + "/" + std::to_string(i + 1);
            // Rows are numbered from 1 without gaps. Services point at their row by this number,
            // so a shift here would break the links checked further down.
            EXPECT_EQ(rows.integer("NumRiga"), long(i + 1)) << where;
            EXPECT_EQ(rows.text("Articolo"), QString::fromLatin1(e.articolo)) << where;
            EXPECT_EQ(rows.decimal("Quantita"), D(e.qta)) << where;
            EXPECT_EQ(rows.decimal("Costounitario"), D(e.prezzo)) << where;
            EXPECT_EQ(rows.text("CodIVA"), QString::fromLatin1(e.codIva)) << where;
            EXPECT_EQ(rows.decimal("Aliquota"), D(e.aliquota)) << where;
            EXPECT_EQ(rows.text("CodRit"), QString::fromLatin1(e.codRit)) << where;
            EXPECT_EQ(rows.decimal("AliqRit"), D(e.aliqRit)) << where;
            EXPECT_EQ(rows.integer("TipoZaru"), e.tipoZaru) << where;
            EXPECT_EQ(rows.money("TotImp"), M(e.totImp)) << where;
            EXPECT_EQ(rows.money("TotIVA"), M(e.totIva)) << where;
            EXPECT_EQ(rows.text("Causale"), QStringLiteral("VEN")) << where;
            EXPECT_EQ(rows.text("TipoDoc"), QStringLiteral("NOTA")) << where;
        }
    }
    const db::Recordset cpa = db.connection().query(
        QStringLiteral("SELECT Contropartita, Descrizione FROM MovimentiMagazzino WHERE Numero = 20 AND NumRiga = 4"));
    EXPECT_EQ(cpa.text("Contropartita"), QStringLiteral("7010"));
    // One VAT summary for each code in a document: Alfa's has only 22, Beta's has E15, 22 and N4,
    // which makes 1 + 3 = 4.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagExt WHERE Tipo = 'IVA'")), 4);

    // Services: billed with the link to their rows; the others as they were.
    const std::vector<std::tuple<long long, int, int>> links = {{s2, 20, 1}, {s1, 20, 2}, {s3, 20, 3}, {s4, 21, 1},
                                                                {s5, 21, 2}};
    // Each link names year, registration number and row. s2 points at row 1 although it was added
    // after s1, so the links must follow the sorted rows and not the order of the IDs.
    for (const auto& [id, numero, riga] : links) {
        const db::Recordset s = db.connection().query(QStringLiteral("SELECT * FROM Servizi WHERE ID = ?"), {Value(id)});
        EXPECT_EQ(s.integer("Stato"), 10) << id;
        EXPECT_EQ(s.integer("RifEsercizio"), 1) << id;
        EXPECT_EQ(s.integer("RifNumero"), numero) << id;
        EXPECT_EQ(s.integer("RifNumRiga"), riga) << id;
    }
    // The five billed here and s7, which already had state 10.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Stato = 10")), 6);
    // Counters after the run: the next numbers to hand out.
    EXPECT_EQ(db.count(QStringLiteral("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = 'NOTA'")), 7);
    EXPECT_EQ(db.count(QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTQuale = 'MVMG'")), 22);
}

TEST_P(ServicesBilling, RefusedRunsChangeNothing) {
    // This service is billable as it stands, so what refuses a run that keeps it can only be the
    // one thing the case changes.
    const long long open = service("C1", {2026, 3, 10}, "ONO", "1", "100", "22");
    const long long manual = service("C1", {2026, 3, 10}, "", "1", "100", "22", 99);
    // `change` alters one setting of an otherwise valid run. `message` is null where only the
    // result code matters, and then no text is compared.
    struct Case {
        const char* name;
        std::function<void(ParametriGenerazione&)> change;
        int result;
        const char* message;  // start of the message shown afterwards
    };
    const Case cases[] = {
        {"OnlyManualRows", [&](ParametriGenerazione& r) { r.ids = {manual}; }, BillingNoServices, nullptr},
        {"NothingTicked", [](ParametriGenerazione& r) { r.ids.clear(); }, BillingNoServices, nullptr},
        {"DateAfterTheYear", [](ParametriGenerazione& r) { r.generationDate = LocalDateTime(QDate(2027, 1, 1)); },
         BillingDateRefused,
         "Attenzione: La data di creazione documenti 01/01/2027 non rientra nell'esercizio corrente [2026]."},
        {"NoServicesProcedure", [](ParametriGenerazione& r) { r.procedure = QStringLiteral("2"); },
         BillingProcedureMissing, "Impossibile trovare la configurazione della procedura"},
    };
    // One snapshot serves all cases, since none of them may write. A case that did would make the
    // following ones fail as well, so the first failure is the one to look at.
    const QString before = Snapshot(db.connection());
    for (const Case& k : cases) {
        ParametriGenerazione run = test::BillingRun({open});
        k.change(run);
        const BillingOutcome out = BillServices(db.context(), run, test::QuietCollaborators());
        EXPECT_EQ(out.result, k.result) << k.name;
        // A refused run still hands back the empty row 0, and nothing after it.
        EXPECT_EQ(out.buffer.size(), 1u) << k.name;
        if (k.message) EXPECT_TRUE(out.stopMessage.startsWith(QString::fromUtf8(k.message))) << k.name;
        EXPECT_EQ(Snapshot(db.connection()), before) << k.name;
    }
}

// The run bills the party type of the causal its documents get (the
// procedure's, else the target type's): a supplier's service never becomes a
// nameless fee note of a client run, nor a client's one of a supplier run.
TEST_P(ServicesBilling, OnlyServicesOfTheCausalsPartyTypeAreBilled) {
    db::Connection& c = db.connection();
    // The supplier has the same code as the client Alfa, so only the party type can tell their
    // services apart.
    c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfocoivdf, cmfococopa) "
                             "VALUES ('C1', 'Gamma Forniture', '22', 'RB')"));
    // "ACQ" is a causal for suppliers and "ALT" one for neither clients nor suppliers.
    for (const auto& [code, party] : {std::pair{"ACQ", "F"}, {"ALT", "X"}})
        c.execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, TipoControparte) "
                                 "VALUES (?, ?, 'X', ?)"),
                  {Value(code), Value(code), Value(party)});
    struct Case {
        const char* name;
        const char* procedureCausal;
        const char* typeCausal;
        const char* billed;  // party type of the document made
        const char* partyName;  // its name in the result list
    };
    // The type's causal counts only when the procedure names none. In OtherPartyCausal the type
    // says supplier, yet clients are billed, because the procedure's "ALT" comes first and a party
    // type other than supplier falls back to clients. The same holds when there is no causal at
    // all.
    const Case cases[] = {
        {"ClientCausal", "VEN", "VEN", "C", "Alfa S.r.l."},
        {"SupplierCausal", "ACQ", "VEN", "F", "Gamma Forniture"},
        {"OtherPartyCausal", "ALT", "ACQ", "C", "Alfa S.r.l."},
        {"TypesSupplierCausal", "", "ACQ", "F", "Gamma Forniture"},
        {"NoCausal", "", "", "C", "Alfa S.r.l."},
    };
    for (const Case& k : cases) {
        // The procedure's causal is kept in str10b of the '@SERV@' rows, and the type's own one in
        // CodCauMag. Both are set again for every case, as the changes stay in the database.
        c.execute(QStringLiteral("UPDATE TipiDocExt SET str10b = ? WHERE Codice = '@SERV@'"), {Value(k.procedureCausal)});
        c.execute(QStringLiteral("UPDATE TipiDoc SET CodCauMag = ? WHERE Codice = 'NOTA'"), {Value(k.typeCausal)});
        test::ServiceRow r;
        r.codArt = QStringLiteral("ONO");
        const long long client = db.addService(r);
        r.tipo = QStringLiteral("F");  // a supplier's service under a client's code
        // Adds the same row again with nothing but the party type changed, so this alone decides
        // which of the two is billed.
        const long long supplier = db.addService(r);
        const bool billsSupplier = QLatin1String(k.billed) == QLatin1String("F");

        const BillingOutcome out = BillServices(db.context(), test::BillingRun({client, supplier}), test::QuietCollaborators());
        ASSERT_EQ(out.result, BillingDone) << k.name;
        ASSERT_EQ(out.buffer.size(), 2u) << k.name;
        EXPECT_EQ(out.buffer[1][5].toText(), QStringLiteral("SERVIZI - %1.C1 %2").arg(k.billed, k.partyName)) << k.name;
        // The service of the other party type must be reported as skipped, not dropped without a
        // word.
        EXPECT_EQ(out.skipped, std::vector<long long>{billsSupplier ? client : supplier}) << k.name;
        // Documents of earlier cases are still there, so the highest ID picks the one just made.
        const db::Recordset made = c.query(QStringLiteral("SELECT TipoControparte, CodPag FROM MovMagTestata "
                                                          "WHERE ID = (SELECT MAX(ID) FROM MovMagTestata)"));
        EXPECT_EQ(made.text(QStringLiteral("TipoControparte")), QString::fromLatin1(k.billed)) << k.name;
        // The terms show which archive the party was read from: "RB" belongs to the supplier C1
        // and "RD" to the client C1.
        EXPECT_EQ(made.text(QStringLiteral("CodPag")), billsSupplier ? QStringLiteral("RB") : QStringLiteral("RD"))
            << k.name;
    }

    // A supplier's service handed alone to a client run bills nothing.
    c.execute(QStringLiteral("UPDATE TipiDocExt SET str10b = 'VEN' WHERE Codice = '@SERV@'"));
    test::ServiceRow r;
    r.tipo = QStringLiteral("F");
    const long long supplier = db.addService(r);
    const QString before = Snapshot(c);
    const BillingOutcome out = BillServices(db.context(), test::BillingRun({supplier}), test::QuietCollaborators());
    EXPECT_EQ(out.result, BillingNoServices);
    EXPECT_EQ(Snapshot(c), before);
}

TEST_P(ServicesBilling, NumbersFollowTheNumberingTypeAndDuplicatesStopTheRun) {
    // NOTA follows FATT's numbering: the number comes from FATT's counter.
    db.connection().execute(QStringLiteral("UPDATE TipiDoc SET TipoDocNum = 'FATT' WHERE Codice = 'NOTA'"));
    // The fee note must take 40 from this counter and move it to 41, while the fee notes' own
    // counter stays at 5.
    db.connection().execute(QStringLiteral("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('FATT', 2026, '', 40)"));
    const long long s1 = service("C1", {2026, 3, 10}, "ONO", "1", "100", "22");
    BillingOutcome out = BillServices(db.context(), test::BillingRun({s1}), test::QuietCollaborators());
    ASSERT_EQ(out.result, BillingDone);
    EXPECT_EQ(out.buffer[1][9].toInt(), 40);
    EXPECT_EQ(db.count(QStringLiteral("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = 'FATT'")), 41);
    EXPECT_EQ(db.count(QStringLiteral("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = 'NOTA'")), 5);

    // A fee note numbered 42 already exists: the second client's number clashes.
    db.connection().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc) "
                                           "VALUES (1, 900, 'NOTA', '', 42)"));
    // The next number is 41, so this service's document is made without trouble and only the
    // second client's asks for 42. The clash thus comes when the run has already written something
    // that must be undone.
    const long long s2 = service("C1", {2026, 3, 11}, "ONO", "1", "100", "22");
    const long long s3 = service("C2", {2026, 3, 11}, "ONO", "1", "100", "22");
    const QString before = Snapshot(db.connection());
    out = BillServices(db.context(), test::BillingRun({s2, s3}), test::QuietCollaborators());
    EXPECT_EQ(out.result, BillingStopped);
    EXPECT_EQ(out.stopIcon, PromptIcon::Error);
    EXPECT_EQ(out.stopMessage, QStringLiteral("Attenzione: il numero documento 42 è già esistente!\n"
                                              "Verificare la numerazione progressiva per la tipologia documento "
                                              "'Notula'\nL'intera procedura verrà annullata"));
    EXPECT_EQ(out.buffer.size(), 1u);
    // Equal snapshots also mean that FATT's counter is back at 41, so the number the first
    // document used is free again.
    EXPECT_EQ(Snapshot(db.connection()), before);
}

// A client listed among the parties but missing from the clients' archive
// (after another client's document was made) and a counter that gives no
// usable number stop the run: nothing of it is saved.
TEST_P(ServicesBilling, AMissingClientOrAFailedCounterStopsTheWholeRun) {
    struct Case {
        const char* name;
        const char* secondClient;
        const char* counterBefore;  // SQL run before the run
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"MissingClient", "C9", "", BillingClientMissing, "Cliente non trovato in anagrafica (Codice 'C9')"},
        {"CounterGivesNoNumber", "C2", "UPDATE Contatori SET CTUltimoNumero = -1 WHERE CTQuale = 'MVMG'", BillingStopped,
         "Errore durante il recupero del numero progressivo"},
    };
    // Listed in Anagrafiche but not in TbClient: the service passes the selection of parties, and
    // the missing client shows only when its document is to be made.
    db.connection().execute(QStringLiteral("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc) "
                                           "VALUES ('C', 'C9', 0, 'Solo in rubrica')"));
    // Each case adds its own two services, and those of the first stay open because its run is
    // undone. The damaged counter is not repaired either, so a case that needs working numbers
    // must come before it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long first = service("C1", {2026, 3, 10}, "ONO", "1", "100", "22");
        const long long second = service(k.secondClient, {2026, 3, 11}, "ONO", "1", "100", "22");
        if (*k.counterBefore) db.connection().execute(QString::fromLatin1(k.counterBefore));
        // Taken after the case's own SQL, so that the spoilt counter is part of the state the run
        // must leave alone.
        const QString before = Snapshot(db.connection());
        const BillingOutcome out = BillServices(db.context(), test::BillingRun({first, second}), test::QuietCollaborators());
        EXPECT_EQ(out.result, k.result);
        EXPECT_TRUE(out.stopMessage.startsWith(QString::fromUtf8(k.message))) << out.stopMessage.toStdString();
        EXPECT_EQ(Snapshot(db.connection()), before);
        EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata")), 0);
    }
}

TEST_P(ServicesBilling, ManyServicesOfOneClientAreEachLinkedToTheirOwnRow) {
    // More services than one statement selects or marks at a time.
    std::vector<long long> ids;
    // Each quantity is used once, from 1 to 1205, and so identifies its service. The dates do not:
    // days stay within 1 to 28, valid in every month, and after 6 x 28 = 168 services they start
    // over, so number 169 shares 1 January with the first. Rows sorted by date therefore do not
    // follow the IDs.
    for (int i = 0; i < 1205; ++i)
        ids.push_back(service("C1", {2026, 1 + (i / 28) % 6, 1 + i % 28}, "ONO", qPrintable(QString::number(i + 1)), "1",
                              "22"));
    const BillingOutcome out = BillServices(db.context(), test::BillingRun(ids), test::QuietCollaborators());
    ASSERT_EQ(out.result, BillingDone) << out.stopMessage.toStdString();
    EXPECT_TRUE(out.skipped.empty());
    // A service linked to another one's row would join to a different quantity and fall out of the
    // count, so 1205 means that every link is right.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi s INNER JOIN MovimentiMagazzino r "
                                      "ON r.Esercizio = s.RifEsercizio AND r.Numero = s.RifNumero "
                                      "AND r.NumRiga = s.RifNumRiga "
                                      "WHERE s.Stato = 10 AND r.Quantita = s.Qta AND r.DataRif = s.Data")),
              1205);
}

TEST_P(ServicesBilling, OneLongRunWritesWhatRunsOfOneClientEachWrite) {
    // Documents with rows, C.P.A., VAT summaries, stock, due dates on one- and
    // two-instalment terms and service links: billed in one run on one
    // database, one client at a time on another; the databases must be equal
    // row by row (numbers, amounts, identifiers and stamps alike).
    FixedClock clock(LocalDateTime(QDate(2026, 6, 30), QTime(9, 30)));
    // The databases are also compared on their time stamps, so both must be billed at the same
    // fixed moment.
    SetClock(&clock);
    test::TestHost host;
    host.dueDates = [](const documents::DocumentContext& ctx, int esercizio, long long numero) {
        return collections::DueDatesForSavedDocument(ctx, esercizio, numero);
    };
    test::ServicesDatabase reference{GetParam()};
    test::AddBillingCompany(reference);
    // The lists are filled again for the second database and then used for both. This works
    // because the two receive the same inserts in the same order and so give their services the
    // same IDs; the loops below must stay identical for both.
    std::vector<std::vector<long long>> byClient;
    for (test::ServicesDatabase* d : {&db, &reference}) {
        schema::SeedPaymentTerms(d->connection());
        d->connection().execute(QStringLiteral("UPDATE TbClient SET cmclcocopa = 'BO3060' WHERE cmclcodcli = 'C2'"));
        // Of the added clients, C4 and C6 pay in one instalment and C3 and C5 in two.
        for (int n = 3; n <= 6; ++n)
            d->connection().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcoivdf, cmclcocopa) "
                                                   "VALUES (?, ?, '22', ?)"),
                                    {Value(QStringLiteral("C%1").arg(n)), Value(QStringLiteral("Cliente %1").arg(n)),
                                     Value(n % 2 == 0 ? QStringLiteral("RD") : QStringLiteral("BO3060"))});
        byClient.clear();
        for (int n = 1; n <= 6; ++n) {
            std::vector<long long> ids;
            // The clients get 4, 5, 3, 4, 5 and 3 services, so documents differ in length. In
            // each, the third service is an expense and the second has no VAT code, which brings
            // the client's own code into play.
            for (int s = 0; s < 3 + n % 3; ++s) {
                test::ServiceRow r;
                r.codice = QStringLiteral("C%1").arg(n);
                r.data = QDate(2026, 1 + s, 1 + n);
                r.codArt = s % 3 == 2 ? QStringLiteral("SPE") : QStringLiteral("ONO");
                r.tipoZaru = s % 3 == 2 ? 1 : 0;
                r.des = QStringLiteral("Servizio %1.%2").arg(n).arg(s);
                r.qta = QString::number(1 + s % 2);
                r.prz = QStringLiteral("%1.25").arg(40 + 15 * s);
                r.codIva = s == 1 ? QString() : QStringLiteral("22");
                ids.push_back(d->addService(r));
            }
            byClient.push_back(ids);
        }
    }
    // The clients follow each other in the same order as in the single runs, so each document can
    // get the same numbers in both databases.
    std::vector<long long> all;
    for (const std::vector<long long>& ids : byClient) all.insert(all.end(), ids.begin(), ids.end());

    const BillingOutcome whole = BillServices(db.context(), test::BillingRun(all), test::QuietCollaborators());
    ASSERT_EQ(whole.result, BillingDone) << whole.stopMessage.toStdString();
    EXPECT_EQ(whole.buffer.size(), byClient.size() + 1);
    for (const std::vector<long long>& ids : byClient) {
        const BillingOutcome one = BillServices(reference.context(), test::BillingRun(ids), test::QuietCollaborators());
        ASSERT_EQ(one.result, BillingDone) << one.stopMessage.toStdString();
    }
    SetClock(nullptr);
    // C2, C3 and C5 make two instalments each and the other three one: 6 + 3 = 9. This shows that
    // the comparison below covers real due dates and not two empty tables.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM ScadRighe")), 9);  // three clients pay in two instalments
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(DISTINCT NumDoc) FROM MovMagTestata")), 6);
    // The empty string stands for no difference; otherwise the failure message shows the two lines
    // that differ.
    EXPECT_EQ(FirstDifference(WholeDatabase(db.connection()), WholeDatabase(reference.connection())), "");
}

TEST_P(ServicesBilling, FailureHalfWayLeavesTheDatabaseAsBefore) {
    std::vector<long long> ids;
    for (const char* client : {"C1", "C2"})
        for (int day = 1; day <= 3; ++day) ids.push_back(service(client, {2026, 3, day}, "ONO", "1", "100", "22"));
    const QString before = Snapshot(db.connection());
    int stockCalls = 0;
    BillingCollaborators with = test::QuietCollaborators();
    // Stock is updated once for each document, so failing on the second call leaves a first
    // document behind that must be undone. A failure on the first call would not test this.
    with.updateStock = [&](const ServicesContext&, int, long long) {
        if (++stockCalls == 2) throw AppError(3022, QStringLiteral("Movimento di magazzino rifiutato"));
        return 0;
    };
    const BillingOutcome out = BillServices(db.context(), test::BillingRun(ids), with);
    // The number of the error thrown becomes the result, and its text comes back in `error` for
    // the caller to show.
    EXPECT_EQ(out.result, 3022);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->description, QStringLiteral("Movimento di magazzino rifiutato"));
    EXPECT_EQ(out.buffer.size(), 1u);
    EXPECT_EQ(Snapshot(db.connection()), before);

    // Shown after the rollback: the error, then the notice that the whole run is cancelled.
    test::ScriptedPrompter prompter;
    // The scripted answers are used in order: No refuses to try again after the error, Ok closes
    // the notice that follows. More questions or fewer would show in the count of those asked.
    prompter.answer(PromptAnswer::No).answer(PromptAnswer::Ok);
    // `with` refers to this counter, so it is set back to make the next run fail at its second
    // document too.
    stockCalls = 0;
    RunResultBuffer buffer;
    EXPECT_EQ(GenerazioneDocumentiDaServizi(db.context(), test::BillingRun(ids), buffer, with), 3022);
    EXPECT_EQ(buffer.size(), 1u);
    EXPECT_EQ(Snapshot(db.connection()), before);
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_TRUE(prompter.asked()[0].text.contains(QStringLiteral("3022")));
    EXPECT_EQ(prompter.asked()[1].text,
              QStringLiteral("Attenzione: l'intera procedura di generazione documenti verrà annullata!"));

    // A closed stock met by the second document stops the run the same way.
    stockCalls = 0;
    with.updateStock = [&](const ServicesContext&, int, long long) {
        // Here the refusal is a returned value and not an exception, so it takes another way
        // through the run: the result is BillingStopped with a message of its own, and the first
        // document must be undone just the same.
        return ++stockCalls == 2 ? documents::StockClosed : 0;
    };
    const BillingOutcome closed = BillServices(db.context(), test::BillingRun(ids), with);
    EXPECT_EQ(closed.result, BillingStopped);
    EXPECT_EQ(closed.stopMessage, QStringLiteral("Impossibile aggiornare! Esercizio chiuso!"));
    EXPECT_EQ(Snapshot(db.connection()), before);
}

// A table locked by another workstation half-way: the user's Yes runs the
// whole run again from the rolled-back state, so each service is billed once.
TEST_P(ServicesBilling, ALockAnsweredYesRunsTheWholeRunAgain) {
    std::vector<long long> ids;
    for (const char* client : {"C1", "C2"})
        for (int day = 1; day <= 2; ++day) ids.push_back(service(client, {2026, 3, day}, "ONO", "1", "100", "22"));
    int stockCalls = 0;
    BillingCollaborators with = test::QuietCollaborators();
    with.updateStock = [&](const ServicesContext&, int, long long) {
        // The counter is not set back between attempts: call 2 meets the lock, and calls 3 and 4
        // of the repeated run go through.
        if (++stockCalls == 2) throw AppError(ErrLocked1, QStringLiteral("database is locked"));
        return 0;
    };
    test::ScriptedPrompter prompter;
    // The user is asked only once. With Yes the run starts again and succeeds, so there is no
    // notice about cancelling.
    prompter.answer(PromptAnswer::Yes);
    RunResultBuffer buffer;
    EXPECT_EQ(GenerazioneDocumentiDaServizi(db.context(), test::BillingRun(ids), buffer, with), BillingDone);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith(QStringLiteral("Errore %1").arg(ErrLocked1)));
    EXPECT_EQ(stockCalls, 4);  // the first attempt stopped at its second document; the second made both
    // Row 0 and two documents. The document made before the lock was undone and must not be listed
    // as well.
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata")), 2);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Stato = 10")), 4);
}

TEST_P(ServicesBilling, RowRefusedByTheDatabaseInsideABatchRollsTheWholeRunBack) {
    // The second document's rows are written together when it is finished;
    // the database refuses its last one, so nothing of the run may remain.
    db::Connection& c = db.connection();
    // The refusal has to come from the database itself, so each engine gets a trigger in its own
    // dialect. SQLite can raise the error inside the trigger, while PostgreSQL needs a function
    // for the trigger to call.
    if (GetParam() == db::Engine::SQLite)
        c.execute(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON MovimentiMagazzino "
                                 "WHEN NEW.Descrizione = 'Rifiutata' BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END"));
    else {
        c.execute(QStringLiteral("CREATE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                 "IF NEW.descrizione = 'Rifiutata' THEN RAISE EXCEPTION 'riga rifiutata'; END IF; "
                                 "RETURN NEW; END $$"));
        c.execute(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON MovimentiMagazzino "
                                 "FOR EACH ROW EXECUTE FUNCTION refuse_row()"));
    }
    std::vector<long long> ids;
    for (const char* client : {"C1", "C2"})
        for (int day = 1; day <= 3; ++day) ids.push_back(service(client, {2026, 3, day}, "ONO", "1", "100", "22"));
    test::ServiceRow refused;
    refused.codice = QStringLiteral("C2");
    // Later than the client's other services, dated 1 to 3 March, so this row comes last among
    // them. The description set below is copied to the document row, where the trigger looks for
    // it.
    refused.data = QDate(2026, 3, 9);
    refused.des = QStringLiteral("Rifiutata");
    ids.push_back(db.addService(refused));
    const QString before = Snapshot(c);
    const BillingOutcome out = BillServices(db.context(), test::BillingRun(ids), test::QuietCollaborators());
    EXPECT_NE(out.result, BillingDone);
    ASSERT_TRUE(out.error);
    // Only part of the text is compared, because the engine may put words of its own around the
    // trigger's message.
    EXPECT_TRUE(out.error->description.contains(QStringLiteral("riga rifiutata"))) << out.error->description.toStdString();
    EXPECT_EQ(out.buffer.size(), 1u);
    EXPECT_EQ(Snapshot(c), before);
}

// Two processes, started together, bill `first` and `second`; their exit
// codes, sorted: 0 billed, 9 found nothing open, others failed.
std::vector<int> BillInTwoProcesses(test::ServicesDatabase& db, const std::vector<long long>& first,
                                    const std::vector<long long>& second) {
    // A process can hand back no more than its exit code, so the outcome is cut down to a number.
    // 92 stands for any other result and stays apart from the 93 the fixture uses for an
    // exception.
    return test::RunOnTwoWorkstations(db, [&](ServicesContext& context, int which) {
        const BillingOutcome out =
            BillServices(context, test::BillingRun(which == 0 ? first : second), test::QuietCollaborators());
        return out.result == BillingDone ? 0 : out.result == BillingNoServices ? 9 : 92;
    });
}

TEST_P(ServicesBilling, TwoProcessesBillTheSameServicesOnce) {
    std::vector<long long> ids;
    for (const char* client : {"C1", "C2"})
        for (int day = 1; day <= 20; ++day) ids.push_back(service(client, {2026, 3, day}, "ONO", "1", "10", "22"));
    // One run billed everything, the other found nothing open.
    EXPECT_EQ(BillInTwoProcesses(db, ids, ids), (std::vector<int>{0, 9}));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Stato = 10")), 40);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata")), 2);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(DISTINCT NumDoc) FROM MovMagTestata")), 2);
    // TipoZaru 0 counts the fee rows alone, leaving out the C.P.A. row that each document adds.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE TipoZaru = 0")), 40);
    // Every service points at the row that billed it.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi s INNER JOIN MovimentiMagazzino m ON "
                                      "m.Esercizio = s.RifEsercizio AND m.Numero = s.RifNumero AND "
                                      "m.NumRiga = s.RifNumRiga WHERE m.DataRif = s.Data")),
              40);
}

TEST_P(ServicesBilling, TwoProcessesBillingOtherServicesNeverShareANumber) {
    // Each run holds the counters it takes from until it commits: the other
    // waits, then goes on from the numbers the first one wrote.
    std::vector<long long> alfa, beta;
    // Each process gets one client's services only, so the two runs have no service in common and
    // meet just at the counters.
    for (int day = 1; day <= 15; ++day) {
        alfa.push_back(service("C1", {2026, 3, day}, "ONO", "1", "10", "22"));
        beta.push_back(service("C2", {2026, 3, day}, "ONO", "1", "10", "22"));
    }
    EXPECT_EQ(BillInTwoProcesses(db, alfa, beta), (std::vector<int>{0, 0}));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Stato = 10")), 30);
    // Which client gets 20 and which 21 depends on who comes first, so only the set of numbers is
    // checked. Both documents falling within it means that no number was skipped either.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE Numero IN (20, 21) AND NumDoc IN (5, 6)")),
              2);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(DISTINCT NumDoc) FROM MovMagTestata")), 2);
    // After two runs of one document each, the counters stand where one run of two documents
    // leaves them.
    EXPECT_EQ(db.count(QStringLiteral("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = 'NOTA'")), 7);
    EXPECT_EQ(db.count(QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTQuale = 'MVMG'")), 22);
}

// GoogleTest runs the bodies above only for the parameters given in an instantiation, so the
// engines each test covers are settled here.
VELMARP_ON_BOTH_ENGINES(ServicesBilling);

}  // namespace
}  // namespace velmarp::services
