// The schedule view's page over 100,000 instalments of 5,000 clients: its
// rows with the days past due and the totals, against a plain query of the
// same rows. SQLite always; PostgreSQL when the private server's folder is
// given. Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "core/FixedDecimal.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "schedule/ScheduleRows.h"

using namespace velmarp;

namespace {

constexpr int kClients = 5000;
constexpr int kRegistrations = 25000;
constexpr int kInstalmentsEach = 4;

void fill(db::Connection& c) {
    db::Transaction t = c.transaction();
    for (int n = 1; n <= kClients; ++n)
        c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES (?, ?)",
                  {Value(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'))), Value(QStringLiteral("Cliente %1").arg(n))});
    const QDate start(2026, 1, 1);
    for (int n = 1; n <= kRegistrations; ++n) {
        const QString client = QStringLiteral("%1").arg(1 + n % kClients, 6, 10, QLatin1Char('0'));
        c.execute("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag, CodPag, NumDoc, DataDoc, "
                  "Documento) VALUES (1, ?, ?, 'C', ?, 'RD30', ?, ?, ?)",
                  {Value(n), Value(n), Value(client), Value(n), Value(start.addDays(n % 300)),
                   Value(QStringLiteral("Fattura n. %1").arg(n))});
        for (int r = 1; r <= kInstalmentsEach; ++r) {
            const Money amount = Money::fromInt(100 + n % 50);
            const bool settled = (n + r) % 5 == 0;
            c.execute("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, Importo, c_Importo, Pagato, "
                      "c_Pagato, CodVal, Cambio, flg1, flg3) VALUES (1, ?, ?, 'RD', ?, ?, ?, ?, ?, 'EUR', 1, ?, ?)",
                      {Value(n), Value(r), Value(start.addDays(n % 300 + 30 * r)), Value(amount), Value(amount),
                       Value(settled ? amount : Money()), Value(settled ? amount : Money()), Value(settled),
                       Value(false)});
        }
    }
    t.commit();
}

void measure(const char* engine, db::Connection& c) {
    c.setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(c, schema::CompanyCatalogue());
    fill(c);
    collections::ScheduleFilter filter;
    filter.includeSettled = true;
    collections::ScheduleTotals totals;
    size_t rows = 0;
    const double page = bench::MillisOf([&] {
        const std::vector<collections::ScheduleRow> loaded = collections::LoadSchedule(c, filter);
        for (const collections::ScheduleRow& r : loaded) totals.add(r);
        rows = loaded.size();
    });
    long long plainRows = 0;
    const double plain = bench::MillisOf([&] {
        c.forEachRow("SELECT r.IDRec, s.CodAnag, s.Documento, r.DataScad, r.c_Importo, r.c_Pagato, r.flg1 "
                     "FROM ScadRighe r INNER JOIN Scadenze s ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero "
                     "ORDER BY r.DataScad, s.DataDoc, s.NumDoc, r.IDRec",
                     {}, [&](const db::RowView&) {
                         ++plainRows;
                         return true;
                     });
    });
    std::printf("schedule_rows_%s: %zu rows (plain %lld)\n", engine, rows, plainRows);
    std::printf("schedule_page_with_totals_%s: %.1f ms\n", engine, page);
    std::printf("schedule_plain_query_%s: %.1f ms\n", engine, plain);
    std::printf("schedule_page_vs_plain_%s: %.2f x\n", engine, page / plain);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    db::ConnectionSettings settings;
    settings.engine = db::Engine::SQLite;
    settings.path = dir.filePath("schedule.db");
    settings.createIfMissing = true;
    measure("sqlite", *db::OpenConnection(settings));
    if (argc < 2) return 0;
    bench::PostgresBenchDatabase database(QString::fromLocal8Bit(argv[1]), QStringLiteral("velmarp_schedule_bench"));
    if (!database.settings()) return 0;
    measure("postgres", *db::OpenConnection(*database.settings()));
    return 0;
}
