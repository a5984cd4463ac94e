// The collect run: 2,500 pro-forma notes of 4 instalments (10,000
// instalments) for 250 clients, collected by one run per client that makes
// one invoice for the client's notes, settles every instalment, restores the
// notes' states and posts the movement; against plain writes of the same rows
// (the invoices, the movements, every instalment and note updated once) in
// one run. SQLite always; PostgreSQL too when the private server's folder is
// given. Prints "name: value unit" lines, the round trips per note among them
// (on SQLite, the statements).

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "ProformaNotes.h"
#include "Catalogues.h"
#include "CollectionInvoiceRun.h"
#include "ProgramHost.h"
#include "collect/CollectRun.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"

using namespace velmarp;

namespace {

// The three counts multiply to the 10,000 instalments that measure checks as paid: 250 × 10 × 4.
// Notes are numbered 1 to 2,500 from the first two.
constexpr int kClients = 250;
constexpr int kNotesEach = 10;
// Four instalments of 30.5 add up to the 122 written as each due date's total, so a change here
// needs new amounts in fill as well.
constexpr int kInstalments = 4;

// Dereferences the parse result unchecked, so it takes only literals that are valid amounts.
Money money(const char* text) { return *Money::parse(text); }

// Forwards both requests to the documents run's functions, so that sources and invoices asked of
// the program host come from real document work and not from a stub.
class BenchHost : public host::ProgramHost {
public:
    std::optional<std::vector<host::CollectionSource>> SelectCollectionSources(
        const documents::DocumentContext& context, const QString& procedure, const std::vector<long long>& ids,
        const QDateTime& date, QString* refusal) override {
        return SelectCollectionSourcesByDocumentsRun(context, procedure, ids, date, refusal);
    }
    std::optional<host::CollectionInvoice> GenerateCollectionInvoice(
        const documents::DocumentContext& context, const host::CollectionInvoiceRequest& request) override {
        return GenerateCollectionInvoiceByDocumentsRun(context, request);
    }
};

// The notes of one row each, their due dates, and the collections settings;
// answers the account rows (Scadenze.IDRec) of each client's notes.
std::vector<std::vector<long long>> fill(db::Connection& c) {
    bench::SeedProformaNotes(c, {kClients, kNotesEach, 1, 100});
    db::Transaction t = c.transaction();
    // There is no WHERE, so both flags go off for every document type.
    c.execute("UPDATE TipiDoc SET GestioneRit = ?, GestioneCPA = ?", {Value(false), Value(false)});
    // The account, payment code and category are repeated in the settings that measure builds by
    // hand; keep the two in step.
    c.execute("INSERT INTO Ditta (DtCodice_Ditta, DtContoClienti, CodPagEff, TipoGestioneIncassi) "
              "VALUES ('BENCH', '1501', 'PAG', 'PF')");
    c.execute("INSERT INTO TabCauCont (CodCauCont, DesCauCont, ckvaincassofattura) VALUES ('INC', 'Incasso', ?)",
              {Value(true)});
    // Two lines under the causal INC, which each plan names when it posts. The first uses 1501,
    // the same clients' account as in Ditta.
    c.execute("INSERT INTO TbCausGui (CodiceCausaleGuidata, ProgressivoCauGui, CodiceCauGui, TipoCauGui) "
              "VALUES ('INC', 1, '1501', 'CA'), ('INC', 2, '1801', 'CD')");
    db::TableInserter dueDates(c, "Scadenze", {"Esercizio", "Numero", "NumRegMag", "Tipo", "CodAnag", "CodVal", "Cambio",
                                               "TotScad", "c_TotScad", "Documento"});
    db::TableInserter instalments(c, "ScadRighe", {"Esercizio", "Numero", "NRata", "Tipo", "DataScad", "Importo",
                                                   "c_Importo", "Pagato", "c_Pagato", "CodVal", "Cambio", "flg1", "Lng1"});
    // Runs on across clients without restarting: client 1 has notes 1 to 10, client 2 has 11 to
    // 20. The seeded notes must be numbered in the same order, since NumRegMag carries this
    // number.
    long long numero = 0;
    for (int n = 1; n <= kClients; ++n)
        for (int d = 0; d < kNotesEach; ++d) {
            ++numero;
            dueDates.insert({Value(1), Value(numero), Value(numero), Value("C"), Value(bench::NotesClientCode(n)),
                             Value("EUR"), Value(Decimal8::fromInt(1)), Value(money("122")), Value(money("122")),
                             Value(QStringLiteral("PROF n. %1").arg(numero))});
            // Instalments fall on the first of March, April, May and June 2026, all before the
            // collection date of 30 June. The month is 2 + r, so more than ten instalments would
            // give an invalid date.
            for (int r = 1; r <= kInstalments; ++r)
                instalments.insert({Value(1), Value(numero), Value(r), Value("RD"),
                                    Value(LocalDateTime(QDate(2026, 2 + r, 1))), Value(money("30.5")),
                                    Value(money("30.5")), Value(Money()), Value(Money()), Value("EUR"),
                                    Value(Decimal8::fromInt(1)), Value(false), Value(0)});
        }
    t.commit();
    // IDRec is not among the inserted columns, so the keys have to be read back once the rows are
    // in.
    std::vector<std::vector<long long>> accounts(kClients);
    c.forEachRow("SELECT s.IDRec, s.CodAnag FROM Scadenze s ORDER BY s.CodAnag, s.Numero", {}, [&](const db::RowView& r) {
        // Drops the code's leading character and turns the rest into a zero-based index: digits
        // 00012 go to position 11. A code without a number after its first character would index
        // out of range.
        accounts[size_t(r.value(1).toText().mid(1).toInt() - 1)].push_back(r.value(0).toInt());
        return true;
    });
    return accounts;
}

// What the runs wrote, inserted again into another fiscal year, and every
// instalment and note updated once by its key: in one transaction, or
// committed in one transaction per client as the runs are (each client's
// share of the rows, in order).
double plainWork(db::Connection& c, int transactions, int intoYear) {
    // The rows the runs wrote (fiscal year 1).
    const auto written = [&](const QString& table, const QString& condition, const QString& yearColumn) {
        // Always reads from year 1, so a second pass does not pick up the copies made by the
        // first. The condition is joined with AND and cannot be empty, hence the "1 = 1" of some
        // callers.
        return bench::ReadTableRows(c, table, condition + QStringLiteral(" AND ") + yearColumn + QStringLiteral(" = 1"),
                                    yearColumn, intoYear);
    };
    // Read before the clock starts, so only the writing is timed. The FATT condition leaves out
    // the pro-forma notes, which sit in the same two document tables.
    const std::vector<bench::TableRows> tables{written("MovMagTestata", "TipoDoc = 'FATT'", "Esercizio"),
                                               written("MovimentiMagazzino", "TipoDoc = 'FATT'", "Esercizio"),
                                               written("MovCoTestata", "1 = 1", "MCDEsercizio"),
                                               written("MovimentiContabili", "1 = 1", "MOVEsercizio"),
                                               written("MovCoDetConti", "1 = 1", "DTCEser")};
    std::vector<long long> ids;
    c.forEachRow("SELECT IDRec FROM ScadRighe ORDER BY IDRec", {}, [&](const db::RowView& r) {
        ids.push_back(r.value(0).toInt());
        return true;
    });
    // Gives a half-open range, each part starting where the previous one ended and the last ending
    // at count, so no row is lost or repeated when the division is uneven. For 2,500 notes in 250
    // parts, part 3 is 30 to 40. Multiplying before dividing is what keeps the remainder spread.
    const auto share = [transactions](size_t count, int part) {
        return std::pair{count * size_t(part) / size_t(transactions), count * size_t(part + 1) / size_t(transactions)};
    };
    const long long notes = kClients * kNotesEach;
    return bench::MillisOf([&] {
        for (int part = 0; part < transactions; ++part) {
            db::Transaction t = c.transaction();
            for (const bench::TableRows& table : tables) {
                db::TableInserter inserter(c, table.table, table.columns);
                const auto [from, to] = share(table.rows.size(), part);
                for (size_t i = from; i < to; ++i) inserter.insert(table.rows[i]);
            }
            const auto [firstId, endId] = share(ids.size(), part);
            for (size_t i = firstId; i < endId; ++i)
                c.execute("UPDATE ScadRighe SET Pagato = Importo, c_Pagato = c_Importo, flg1 = ?, MovCoNumero = 1 "
                          "WHERE IDRec = ?",
                          {Value(true), Value(ids[i])});
            const auto [firstNote, endNote] = share(size_t(notes), part);
            // The share is zero-based and note numbers start at 1: the range 30 to 40 becomes
            // notes 31 to 40.
            for (size_t numero = firstNote + 1; numero <= endNote; ++numero) {
                // One row per note is seeded, so row 1 is the whole note. Year 1 keeps the copied
                // invoices out of the update.
                c.execute("UPDATE MovimentiMagazzino SET Stato = 10 WHERE Esercizio = 1 AND Numero = ? AND NumRiga = 1",
                          {Value(qint64(numero))});
                c.execute("UPDATE MovMagTestata SET Stato = 10 WHERE Esercizio = 1 AND Numero = ?",
                          {Value(qint64(numero))});
            }
            t.commit();
        }
    });
}

// The order matters: fill supplies the accounts, the runs collect them, and plainWork then copies
// what the runs wrote.
void measure(const char* engine, db::Connection& c) {
    const std::vector<std::vector<long long>> accounts = fill(c);
    const documents::DocumentContext context{c, "bench", "PC1", "EUR", 1};
    collections::CollectSettings settings;
    settings.codPagEff = "PAG";
    settings.category = "PF";
    settings.accounts = {"1501", "2601", "EUR"};
    int failed = 0;
    // The counter already includes the filling, so only the difference belongs to the runs.
    const long long roundTripsBefore = c.roundTrips();
    const double runs = bench::MillisOf([&] {
        for (int n = 0; n < kClients; ++n) {
            collections::CollectPlan plan;
            plan.client = bench::NotesClientCode(n + 1);
            // Loading the entries is inside the timing, as are preparing and executing.
            plan.entries = collections::LoadCollectionEntries(c, accounts[size_t(n)]);
            plan.choices.date = QDate(2026, 6, 30);
            // Needs the entries loaded first. Taking the whole residual settles every instalment:
            // ten notes of 122 make 1,220 per client.
            plan.choices.amount = collections::ResidualTotal(plan.entries);
            plan.choices.generate = true;
            plan.choices.procedure = "2";
            plan.choices.post = true;
            plan.choices.causal = "INC";
            plan.choices.group = true;
            try {
                // A refused plan is counted and not executed; an exception is counted below, and
                // the next client still runs.
                if (!collections::PrepareCollection(context, plan)) ++failed;
                else collections::ExecuteCollection(context, plan, settings);
            } catch (...) {
                ++failed;
            }
        }
    });
    // Taken before the counting query, which would otherwise add to the runs' figure.
    const long long roundTrips = c.roundTrips() - roundTripsBefore;
    const long long paid = c.query("SELECT COUNT(*) FROM ScadRighe WHERE c_Pagato <> 0").value(0).toInt();
    // The paid count also catches runs that reported no failure yet left instalments open. The
    // timings are still printed after this line.
    if (failed || paid != kClients * kNotesEach * kInstalments)
        std::printf("collect_failed_%s: %d runs, %lld instalments paid\n", engine, failed, paid);
    std::printf("collect_runs_%s: %.3f s\n", engine, runs / 1000.0);
    std::printf("collect_round_trips_per_note_%s: %.1f round trips\n", engine,
                double(roundTrips) / (kClients * kNotesEach));
    // The plain rows go in twice: each pass into a fiscal year of its own.
    const double plain = plainWork(c, 1, 2);
    std::printf("collect_plain_work_%s: %.3f s\n", engine, plain / 1000.0);
    // Both times are in milliseconds, so the ratio needs no conversion: 3,000 against 1,500 prints
    // 2.00 x.
    std::printf("collect_runs_vs_plain_%s: %.2f x\n", engine, runs / plain);
    // Year 2 already holds the first pass, so this one writes into year 3, with 250 commits
    // instead of one.
    const double plainPerClient = plainWork(c, kClients, 3);
    std::printf("collect_plain_work_per_client_%s: %.3f s\n", engine, plainPerClient / 1000.0);
    std::printf("collect_runs_vs_plain_per_client_%s: %.2f x\n", engine, runs / plainPerClient);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchHost host;
    // Installed before either engine runs, because the collections may ask for it during measure.
    host::SetProgramHost(&host);
    const int result = bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_collect_bench"),
                                               [](db::Connection& c, const QString& engine) {
                                                   c.setCatalogue(&schema::CompanyCatalogue());
                                                   db::CreateDatabase(c, schema::CompanyCatalogue());
                                                   measure(qPrintable(engine), c);
                                               });
    // The host is a local object, so its pointer is withdrawn before main returns; the result is
    // kept in a variable to allow that.
    host::SetProgramHost(nullptr);
    return result;
}
