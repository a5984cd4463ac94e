// The services register of one client with 20,000 services and 5,000
// documents with due dates (two instalments each, one paid): both tabs
// loaded (the services list with its total, the account with its opening
// balance, totals and balance) against plain queries of the same rows,
// each the median of a few runs.
// SQLite always; PostgreSQL when the private server's folder is given.
// Prints "name: value unit" lines, the round trips of one opening among them
// (on SQLite, its statements).

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "core/FixedDecimal.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "db/schema/DatabaseCreation.h"
#include "register/RegisterAccount.h"
#include "register/ServiceList.h"

using namespace velmarp;

namespace {

constexpr int kServices = 20000;
constexpr int kDocuments = 5000;
constexpr int kRuns = 5;
const QString kClient = QStringLiteral("000001");

void fill(db::Connection& c) {
    db::Transaction t = c.transaction();
    c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES (?, 'Cliente di prova')", {Value(kClient)});
    const QDate start(2026, 1, 1);
    for (int n = 1; n <= kServices; ++n)
        c.execute("INSERT INTO Servizi (Tipo, Codice, Data, Des, UM, Qta, Prz, CodIVA, Stato) "
                  "VALUES ('C', ?, ?, ?, 'NR', ?, ?, '22', ?)",
                  {Value(kClient), Value(start.addDays(n % 360)), Value(QStringLiteral("Servizio %1").arg(n)),
                   Value(Decimal8::fromInt(1 + n % 3)), Value(Decimal8::fromInt(50 + n % 100)), Value(n % 4 == 0 ? 10 : 0)});
    for (int n = 1; n <= kDocuments; ++n) {
        const Money total = Money::fromInt(200 + n % 100);
        const Money half = Money::fromUnits(total.units() / 2);
        c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, Stato, TipoControparte, "
                  "Contropartita) VALUES (1, ?, 'FATT', ?, ?, ?, 'C', ?)",
                  {Value(n), Value(n), Value(start.addDays(n % 360)), Value(n % 3 == 0 ? 7 : 0), Value(kClient)});
        c.execute("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag, NumDoc, DataDoc, Documento, "
                  "c_TotScad) VALUES (1, ?, ?, 'C', ?, ?, ?, ?, ?)",
                  {Value(n), Value(n), Value(kClient), Value(n), Value(start.addDays(n % 360)),
                   Value(QStringLiteral("Fattura n. %1").arg(n)), Value(total)});
        for (int r = 1; r <= 2; ++r)
            c.execute("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, Importo, c_Importo, Pagato, "
                      "c_Pagato, DataPag, CodVal, Cambio) VALUES (1, ?, ?, 'RD', ?, ?, ?, ?, ?, ?, 'EUR', 1)",
                      {Value(n), Value(r), Value(start.addDays(n % 360 + 30 * r)), Value(half), Value(half),
                       Value(r == 1 ? half : Money()), Value(r == 1 ? half : Money()),
                       r == 1 ? Value(start.addDays(n % 360 + 30)) : Value()});
    }
    t.commit();
}

void measure(db::Connection& c, const QString& engine) {
    c.setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(c, schema::CompanyCatalogue());
    fill(c);
    // The server plans with the statistics it gathers by itself a while after
    // a bulk load; gathered at once, so that neither side is timed without them.
    if (c.engine() == db::Engine::PostgreSQL) c.execute(QStringLiteral("ANALYZE"));
    const services::RegisterParty party{QStringLiteral("C"), kClient};
    size_t services = 0, lines = 0;
    long long plainRows = 0;
    // Each figure is the median of a few runs taken in turn, so that a moment
    // of load on the machine weighs on neither side alone.
    std::vector<double> registerTimes, plainTimes;
    long long roundTrips = 0;  // of one opening of both tabs
    for (int run = 0; run < kRuns; ++run) {
        const long long before = c.roundTrips();
        registerTimes.push_back(bench::MillisOf([&] {
            services = services::LoadServiceList(c, {party, QDate(2026, 1, 1), QDate(2026, 12, 31), false}).rows.size();
            lines = services::LoadAccount(c, {party, false, QDate(2026, 3, 1), {}}).lines.size();
        }));
        roundTrips = c.roundTrips() - before;
        plainRows = 0;
        plainTimes.push_back(bench::MillisOf([&] {
            const auto count = [&](const db::RowView&) {
                ++plainRows;
                return true;
            };
            c.forEachRow("SELECT ID, Data, CodArt, Des, Riferimento, UM, Qta, Prz, CodIVA, Stato, Sospeso, "
                         "RicorrenzaNumero, Note, TipoZaru FROM Servizi WHERE Tipo = 'C' AND Codice = ? "
                         "ORDER BY Data, ID",
                         {Value(kClient)}, count);
            c.forEachRow("SELECT ID, TipoInfo, Data, Descrizione, Dare, Avere, Residuo, Note, Stato, RifEsercizio, "
                         "RifNumReg, IDFattura FROM _Scad_Scheda WHERE TipoAnag = 'C' AND CodAnag = ? "
                         "ORDER BY RifEsercizio, RifNumReg, TipoInfo, Data, ID",
                         {Value(kClient)}, count);
        }));
    }
    const double register_ = bench::Median(registerTimes);
    const double plain = bench::Median(plainTimes);
    const QByteArray e = engine.toLatin1();
    std::printf("register_rows_%s: %zu services, %zu account lines (plain %lld)\n", e.constData(), services, lines,
                plainRows);
    std::printf("register_both_tabs_%s: %.1f ms\n", e.constData(), register_);
    std::printf("register_plain_queries_%s: %.1f ms\n", e.constData(), plain);
    std::printf("register_vs_plain_%s: %.2f x\n", e.constData(), register_ / plain);
    // The first run also pays for what a window's first opening pays once
    // (statements prepared, memory taken from the system).
    std::printf("register_first_run_vs_plain_%s: %.2f x\n", e.constData(), registerTimes.front() / plainTimes.front());
    std::printf("register_round_trips_%s: %lld round trips\n", e.constData(), roundTrips);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_register_bench"), measure);
}
