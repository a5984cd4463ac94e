// The billing-run window over 10,000, then 100,000 open services of 1,000
// clients: the candidates loaded and their first rows painted on choosing the
// services procedure, a client-range filter, select all and the run's ID
// list, against reading the same rows with one plain query in the same run;
// then the first rows of the range sorted by amount.
// SQLite always; PostgreSQL too when the private server's folder is given.
// Prints "name: value unit" lines, and "short:" where the first rows go
// beyond their line.

#include <QApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "CompanyBenchHost.h"
#include "Catalogues.h"
#include "ProgramHost.h"
#include "billrun/frmDocmng.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"
#include "grid/DataGrid.h"

using namespace velmarp;

namespace {

constexpr int kClients = 1000;
constexpr int kSizes[] = {10000, 100000};
constexpr int kRuns = 5;

QString clientCode(int n) { return QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')); }

void addClients(db::Connection& c) {
    db::Transaction t = c.transaction();
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, flg1) VALUES ('DX', '1', 'Servizi', ?)")
                  .arg(c.dialect().identifier(QStringLiteral("Desc"))),
              {Value(true)});
    db::TableInserter clients(c, "TbClient", {"cmclcodcli", "cmclragsoc"});
    for (int n = 1; n <= kClients; ++n) clients.add({Value(clientCode(n)), Value(QStringLiteral("Cliente %1").arg(n))});
    clients.flush();
    t.commit();
}

// Each client's services from+1 ... to.
void addServices(db::Connection& c, int from, int to) {
    db::Transaction t = c.transaction();
    db::TableInserter services(c, "Servizi", {"Tipo", "Codice", "Data", "Des", "Qta", "Prz", "Stato", "Sospeso"});
    for (int n = 1; n <= kClients; ++n)
        for (int s = from; s < to; ++s)
            services.add({Value(QStringLiteral("C")), Value(clientCode(n)), Value(QDate(2026, 1 + s % 12, 1 + n % 28)),
                          Value(QStringLiteral("Consulenza")), Value(Decimal8::fromInt(1 + s % 3)),
                          Value(Decimal8::fromInt(50 + s)), Value(0), Value(false)});
    services.flush();
    t.commit();
}

// The window's steps, each timed: opening and loading the candidates, the
// client-range filter, select all, the run's ID list and closing (their
// total), and the first rows in order of amount.
struct WindowSteps {
    double load = 0, filter = 0, selectAll = 0, ids = 0, close = 0, byAmount = 0;
    double total() const { return load + filter + selectAll + ids + close; }
};

WindowSteps windowWork(int servicesEach) {
    WindowSteps steps;
    services::frmDocmng* w = nullptr;
    steps.load = bench::MillisOf([&] {
        w = new services::frmDocmng;
        w->resize(1200, 600);
        w->Init();
        w->show();
        w->selectProcedure(1);
        if (!bench::FirstRowsPainted(*w->grid())) std::fprintf(stderr, "no services shown\n");
    });
    steps.filter = bench::MillisOf([&] {
        w->field(4)->setText(clientCode(1));
        w->field(5)->setText(clientCode(500));
        w->applyRange(2);
    });
    steps.selectAll = bench::MillisOf([&] { w->selectAll(); });
    size_t ids = 0;
    steps.ids = bench::MillisOf([&] { ids = w->tickedIds().size(); });
    // The filter leaves the first 500 clients' services, every one ticked.
    if (w->grid()->displayRowCount() != 500 * servicesEach || ids != size_t(500 * servicesEach))
        std::fprintf(stderr, "rows listed: %d, ticked: %zu\n", w->grid()->displayRowCount(), ids);
    steps.byAmount = bench::MillisOf([&] {
        w->grid()->sortByColumn(QStringLiteral("totimp"), SortDirection::Descending, SortCompare::Number);
        if (!bench::FirstRowsPainted(*w->grid())) std::fprintf(stderr, "no services by amount\n");
    });
    steps.close = bench::MillisOf([&] { delete w; });
    return steps;
}

double readPlain(db::Connection& c, int servicesEach) {
    return bench::MillisOf([&] {
        int seen = 0;
        c.forEachRow(QStringLiteral("SELECT s.ID, s.Codice, p.%1, s.Data, s.CodArt, s.Des, s.Qta, s.Prz, s.Riferimento "
                                    "FROM Servizi s INNER JOIN qry_Anagrafiche p ON p.TipoControparte = s.Tipo "
                                    "AND p.Codice = s.Codice AND p.Dest = 0 ORDER BY s.Codice, s.Data, s.ID")
                         .arg(c.dialect().identifier(QStringLiteral("ragione sociale"))),
                     {}, [&](const db::RowView&) {
                         ++seen;
                         return true;
                     });
        if (seen != kClients * servicesEach) std::fprintf(stderr, "rows read: %d\n", seen);
    });
}

void measureSize(const char* engine, db::Connection& c, int size) {
    const int each = size / kClients;
    windowWork(each);  // warms the caches once
    std::vector<WindowSteps> runs;
    std::vector<double> window, plain;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(windowWork(each));
        window.push_back(runs.back().total());
        plain.push_back(readPlain(c, each));
    }
    const double w = bench::Median(window), p = bench::Median(plain);
    const std::pair<const char*, double WindowSteps::*> steps[] = {{"load", &WindowSteps::load},
                                                                   {"client_range_filter", &WindowSteps::filter},
                                                                   {"select_all", &WindowSteps::selectAll},
                                                                   {"id_list", &WindowSteps::ids},
                                                                   {"close", &WindowSteps::close}};
    for (const auto& [name, step] : steps) {
        std::vector<double> times;
        for (const WindowSteps& run : runs) times.push_back(run.*step);
        std::printf("billrun_%s_%d_services_%s: %.1f ms\n", name, size, engine, bench::Median(times));
    }
    std::vector<double> first, byAmount;
    for (const WindowSteps& run : runs) {
        first.push_back(run.load);
        byAmount.push_back(run.byAmount);
    }
    bench::PrintWithin(QStringLiteral("billrun_services_first_rows_%1_services_%2").arg(size).arg(QLatin1String(engine)),
                       bench::Median(first), bench::kFirstRowsLineMs);
    bench::PrintWithin(
        QStringLiteral("billrun_services_first_rows_by_amount_%1_services_%2").arg(size).arg(QLatin1String(engine)),
        bench::Median(byAmount), bench::kFirstRowsLineMs);
    std::printf("billrun_candidates_%d_services_%s: %.1f ms\n", size, engine, w);
    std::printf("billrun_plain_read_%d_services_%s: %.1f ms\n", size, engine, p);
    std::printf("billrun_candidates_vs_plain_read_%d_services_%s: %.2f x\n", size, engine, w / p);
}

void measure(const char* engine, db::Connection& c) {
    addClients(c);
    bench::CompanyBenchHost host(c);
    host::SetProgramHost(&host);
    int filled = 0;
    for (int size : kSizes) {
        addServices(c, filled / kClients, size / kClients);
        filled = size;
        // The server plans with the statistics it gathers by itself a while
        // after a bulk load; gathered at once, so that no figure is timed without them.
        if (c.engine() == db::Engine::PostgreSQL) c.execute(QStringLiteral("ANALYZE"));
        measureSize(engine, c, size);
    }
    host::SetProgramHost(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_billrun_bench"),
                                   [](db::Connection& c, const QString& engine) {
                                       c.setCatalogue(&schema::CompanyCatalogue());
                                       db::CreateDatabase(c, schema::CompanyCatalogue());
                                       measure(qPrintable(engine), c);
                                   });
}
