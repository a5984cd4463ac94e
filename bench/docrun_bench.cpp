// A documents run: 10,000 pro-forma notes of 5 rows for 1,000 clients grouped
// into 1,000 invoices (headers copied, rows copied under their link back,
// totals, stock, every source row and note marked processed), against plain
// inserts of every row it wrote plus plain updates of the same source rows
// and notes, in the same run. SQLite always; PostgreSQL too when the private
// server's folder is given. Prints "name: value unit" lines, the
// generation's round trips per note among them (on SQLite, its statements).

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "ProformaNotes.h"
#include "Catalogues.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"
#include "docrun/DocumentsGeneration.h"
#include "docrun/SourceSelection.h"

using namespace velmarp;

namespace {

constexpr int kClients = 1000;
constexpr int kNotesEach = 10;
constexpr int kRowsEach = 5;

std::vector<long long> fill(db::Connection& c) {
    bench::SeedProformaNotes(c, {kClients, kNotesEach, kRowsEach, 10});
    std::vector<long long> ids;
    c.forEachRow("SELECT ID FROM MovMagTestata ORDER BY ID", {}, [&](const db::RowView& r) {
        ids.push_back(r.value(0).toInt());
        return true;
    });
    return ids;
}

// The new headers and rows inserted again in another fiscal year, and every
// source row and note updated once by its key, in one transaction.
double plainWork(db::Connection& c) {
    const std::vector<bench::TableRows> tables{
        bench::ReadTableRows(c, "MovMagTestata", "TipoDoc = 'FATT'", "Esercizio", 2),
        bench::ReadTableRows(c, "MovimentiMagazzino", "TipoDoc = 'FATT'", "Esercizio", 2)};
    return bench::MillisOf([&] {
        db::Transaction t = c.transaction();
        for (const bench::TableRows& table : tables) {
            db::TableInserter inserter(c, table.table, table.columns);
            for (const std::vector<Value>& row : table.rows) inserter.insert(row);
        }
        for (long long numero = 1; numero <= kClients * kNotesEach; ++numero) {
            for (int r = 1; r <= kRowsEach; ++r)
                c.execute("UPDATE MovimentiMagazzino SET Stato = 11 WHERE Esercizio = 1 AND Numero = ? AND NumRiga = ?",
                          {Value(numero), Value(r)});
            c.execute("UPDATE MovMagTestata SET Stato = 11 WHERE Esercizio = 1 AND Numero = ?", {Value(numero)});
        }
        t.commit();
    });
}

void measure(const char* engine, db::Connection& c) {
    const std::vector<long long> ids = fill(c);
    services::ServicesContext context{documents::DocumentContext{c, "bench", "PC1", "EUR", 1}, "PC1"};
    services::ParametriGenerazione run;
    run.procedure = "2";
    run.groupByParty = -1;
    run.generationDate = LocalDateTime(QDate(2026, 12, 31));
    run.ids = ids;
    services::DocumentsRunInput input;
    input.generationDate = run.generationDate;
    const double selection = bench::MillisOf([&] {
        QString refusal;
        input.sources = services::SelectSourceDocuments(context, run, refusal);
        input.lines = services::LoadSourceRows(context, input.sources);
    });
    services::DocumentsRunCollaborators quiet;
    quiet.progress = [](int, const QString&, double) {};
    services::DocumentsRunOutcome outcome;
    const long long roundTripsBefore = c.roundTrips();
    const double generation = bench::MillisOf([&] { outcome = services::GenerateDocuments(context, input, quiet); });
    const long long roundTrips = c.roundTrips() - roundTripsBefore;
    const double plain = plainWork(c);
    if (outcome.result != services::DocumentsRunDone || int(outcome.buffer.size()) != kClients * kNotesEach + 1)
        std::printf("docrun_failed_%s: %d result (%s%s)\n", engine, outcome.result,
                    qPrintable(outcome.stopMessage), outcome.error ? qPrintable(outcome.error->description) : "");
    std::printf("docrun_selection_%s: %.3f s\n", engine, selection / 1000.0);
    std::printf("docrun_generation_%s: %.3f s\n", engine, generation / 1000.0);
    std::printf("docrun_plain_work_%s: %.3f s\n", engine, plain / 1000.0);
    std::printf("docrun_generation_vs_plain_%s: %.2f x\n", engine, generation / plain);
    std::printf("docrun_round_trips_per_note_%s: %.1f round trips\n", engine,
                double(roundTrips) / (kClients * kNotesEach));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_docrun_bench"),
                                   [](db::Connection& c, const QString& engine) {
                                       c.setCatalogue(&schema::CompanyCatalogue());
                                       db::CreateDatabase(c, schema::CompanyCatalogue());
                                       measure(qPrintable(engine), c);
                                   });
}
