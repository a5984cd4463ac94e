// The schedule view's page over 10,000, then 100,000 instalments of 5,000
// clients: the window opened on the clients' page to its first rows painted;
// its first rows and totals read as the window reads them, against a plain
// query of the same rows. SQLite always; PostgreSQL when the private server's
// folder is given. Prints "name: value unit" lines, and "short:" where the
// window's first rows go beyond their line.

#include <QApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "CompanyBenchHost.h"
#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/FixedDecimal.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "grid/QueryRows.h"
#include "grid/DataGrid.h"
#include "schedule/ScheduleRows.h"
#include "windows/frmScadView.h"

using namespace velmarp;

namespace {

constexpr int kClients = 5000;
constexpr int kInstalmentsEach = 4;
constexpr int kRegistrations[] = {2500, 25000};

void addClients(db::Connection& c) {
    db::Transaction t = c.transaction();
    for (int n = 1; n <= kClients; ++n)
        c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES (?, ?)",
                  {Value(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'))), Value(QStringLiteral("Cliente %1").arg(n))});
    t.commit();
}

// Registrations from+1 ... to, each with its instalments.
void addRegistrations(db::Connection& c, int from, int to) {
    db::Transaction t = c.transaction();
    const QDate start(2026, 1, 1);
    for (int n = from + 1; n <= to; ++n) {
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

// The window opened on the clients' page, to its first rows painted.
double windowFirstRows(const documents::DocumentContext& context) {
    auto* w = new collections::frmScadView(context);
    const double ms = bench::MillisOf([&] {
        w->resize(1200, 600);
        w->show();
        w->Init(QStringLiteral("C"), QString());
        if (!bench::FirstRowsPainted(w->scheduleGrid())) std::fprintf(stderr, "schedule: no rows shown\n");
    });
    w->close();
    delete w;
    QApplication::processEvents();
    return ms;
}

// The page as the window shows it: binding the grid's model (the count, with
// the totals at the date summed in the same pass) and reading its first page,
// which is all the window reads as it opens; the totals at the date and under
// a grid filter read alone; a page far down, found by position. Each against
// a plain query of the same rows, read in full.
void measureSize(db::Connection& c, const QByteArray& engine, int instalments) {
    collections::ScheduleFilter filter;
    filter.includeSettled = true;
    const QString select = collections::ScheduleSelect(c.dialect(), filter, Today());
    const QueryRowsOptions options = collections::ScheduleReadOptions();
    int rows = 0;
    const auto firstRows = [&] {
        QueryRows page(c, select, collections::kScheduleKeys, options);
        rows = page.displayCount();
        for (int r = 0; r < QueryRows::PageSize; ++r) page.value(r, 0);
    };
    const QString filtered = QStringLiteral("q.CodAnag = ") + c.dialect().textLiteral(QStringLiteral("000042"));
    collections::ScheduleTotals totals, some;
    std::vector<double> first, atDate, underFilter, far, plain, opened;
    long long plainRows = 0;
    for (int run = 0; run < 5; ++run) {
        first.push_back(bench::MillisOf(firstRows));
        atDate.push_back(bench::MillisOf([&] { totals = collections::ScheduleTotalsOf(c, select, QString()); }));
        opened.push_back(first.back());
        underFilter.push_back(bench::MillisOf([&] { some = collections::ScheduleTotalsOf(c, select, filtered); }));
        QueryRows page(c, select, collections::kScheduleKeys, options);
        far.push_back(bench::MillisOf([&] { page.value(rows / 2, 0); }));
        plainRows = 0;
        plain.push_back(bench::MillisOf([&] {
            c.forEachRow("SELECT r.IDRec, s.CodAnag, s.Documento, r.DataScad, r.c_Importo, r.c_Pagato, r.flg1 "
                         "FROM ScadRighe r INNER JOIN Scadenze s ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero "
                         "ORDER BY r.DataScad, s.DataDoc, s.NumDoc, r.IDRec",
                         {}, [&](const db::RowView&) {
                             ++plainRows;
                             return true;
                         });
        }));
    }
    const double plainMs = bench::Median(plain);
    const auto line = [&](const char* name, const std::vector<double>& times) {
        const double ms = bench::Median(times);
        std::printf("schedule_%s_%d_%s: %.1f ms (%.2f x plain query)\n", name, instalments, engine.constData(), ms,
                    ms / plainMs);
    };
    std::printf("schedule_rows_%d_%s: %d rows (plain %lld), total %s, filtered total %s\n", instalments,
                engine.constData(), rows, plainRows, totals.totale.toString().c_str(), some.totale.toString().c_str());
    line("first_rows", first);
    line("opened_with_totals", opened);
    line("totals_at_date", atDate);
    line("totals_under_filter", underFilter);
    line("far_page", far);
    std::printf("schedule_plain_query_%d_%s: %.1f ms\n", instalments, engine.constData(), plainMs);
    std::fflush(stdout);
}

void measure(db::Connection& c, const QString& engineName) {
    c.setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(c, schema::CompanyCatalogue());
    addClients(c);
    bench::CompanyBenchHost host(c);
    host::SetProgramHost(&host);
    const documents::DocumentContext context{c, QStringLiteral("bench"), QStringLiteral("PC1"), QStringLiteral("EUR"), 1};
    int filled = 0;
    for (int registrations : kRegistrations) {
        addRegistrations(c, filled, registrations);
        filled = registrations;
        const int instalments = registrations * kInstalmentsEach;
        bench::PrintWithin(QStringLiteral("schedule_window_first_rows_%1_instalments_%2").arg(instalments).arg(engineName),
                           bench::MedianAfterWarming([&] { return windowFirstRows(context); }), bench::kFirstRowsLineMs);
        measureSize(c, engineName.toLatin1(), instalments);
    }
    host::SetProgramHost(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_schedule_bench"), measure);
}
