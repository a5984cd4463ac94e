// "Gestione documenti" on a type with 10,000 and then 100,000 documents of
// the year (as many of another year beside them) and 10,000 clients: the
// time from opening the window and choosing the type to its first rows
// painted, and to a page scrolled to (the last one, found by its position,
// and the one before it, by the keys of the rows read; one a third of the way
// down, found by its position, and the one after it, by the keys), against reading the
// type's documents with their party names in one plain query in the same
// run. SQLite always; PostgreSQL too when the private server's folder is
// given. Prints "name: value unit" lines, and "short:" where a figure goes
// beyond its line.

#include <QApplication>
#include <QDate>
#include <QScrollBar>
#include <cstdio>

#include "BenchSupport.h"
#include "CompanyBenchHost.h"
#include "Catalogues.h"
#include "ProgramHost.h"
#include "admin/DocAdminList.h"
#include "admin/frmDocMgr.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"
#include "grid/DataGrid.h"
#include "seeds/ShippedDocumentTypes.h"

using namespace velmarp;

namespace {

constexpr int kClients = 10000;
constexpr int kSizes[] = {10000, 100000};
constexpr int kRuns = 5;
// A figure this slow is taken once: five of them would hold the run for minutes.
constexpr double kMeasuredOnceMs = 3000;

QString clientCode(int n) { return QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')); }

void addClients(db::Connection& c) {
    schema::AddShippedDocumentTypes(c);
    db::Transaction t = c.transaction();
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin) VALUES (1, 2025, ?, ?), (2, 2026, ?, ?)",
              {Value(QDate(2025, 1, 1)), Value(QDate(2025, 12, 31)), Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    db::TableInserter clients(c, "TbClient", {"cmclcodcli", "cmclragsoc"});
    for (int k = 1; k <= kClients; ++k) clients.add({Value(clientCode(k)), Value(QStringLiteral("Cliente %1").arg(k))});
    clients.flush();
    t.commit();
}

// Documents from+1 ... to of the type in each of the two years.
void addDocuments(db::Connection& c, int from, int to) {
    db::Transaction t = c.transaction();
    db::TableInserter documents(c, "MovMagTestata", {"Esercizio", "Numero", "TipoDoc", "SerieDoc", "NumDoc", "DataDoc",
                                                     "Causale", "TipoControparte", "Contropartita", "Stato"});
    for (int year : {1, 2})
        for (int n = from + 1; n <= to; ++n)
            documents.add({Value(year), Value(n), Value(QStringLiteral("NOTA")),
                           Value(n % 4 == 0 ? QStringLiteral("B") : QString()), Value(n),
                           Value(QDate(2025 + year - 1, 1, 1).addDays(n % 360)), Value(QStringLiteral("VEN")),
                           Value(QStringLiteral("C")), Value(clientCode(n % kClients + 1)), Value(0)});
    documents.flush();
    t.commit();
}

struct WindowTimes {
    double firstRows = 0, lastPage = 0, pageBefore = 0, thirdPage = 0, pageAfter = 0;
};

// Scrolls the grid to `row` and paints it.
void showRow(DataGrid& grid, int row) {
    grid.scrollTo(grid.model()->index(row, 4));
    grid.viewport()->repaint();
    if (grid.cellText(row, 4).isEmpty()) std::fprintf(stderr, "row %d without a party\n", row);
}

WindowTimes windowTimes(int documents) {
    WindowTimes times;
    documents::frmDocMgr* w = nullptr;
    times.firstRows = bench::MillisOf([&] {
        w = new documents::frmDocMgr;
        w->resize(1200, 600);
        w->Init();
        w->chooseNode(QStringLiteral("NOTA"));
        QApplication::processEvents();
        w->grid()->viewport()->repaint();
        if (w->grid()->dataRowCount() != documents || w->grid()->cellText(0, 4).isEmpty())
            std::fprintf(stderr, "rows listed: %d\n", w->grid()->dataRowCount());
    });
    times.lastPage = bench::MillisOf([&] { showRow(*w->grid(), documents - 1); });
    times.pageBefore = bench::MillisOf([&] { showRow(*w->grid(), documents - 1 - QueryRows::PageSize); });
    times.thirdPage = bench::MillisOf([&] { showRow(*w->grid(), documents / 3); });
    times.pageAfter = bench::MillisOf([&] { showRow(*w->grid(), documents / 3 + QueryRows::PageSize); });
    w->close();
    QApplication::processEvents();
    return times;
}

double readPlain(db::Connection& c, int documents) {
    return bench::MillisOf([&] {
        int seen = 0;
        c.forEachRow(QStringLiteral("SELECT * FROM (%1) q ORDER BY SerieDoc, NumDoc, Numero")
                         .arg(documents::AdminDocumentsSelect(c.dialect(), QStringLiteral("NOTA"), 2)),
                     {}, [&](const db::RowView&) {
                         ++seen;
                         return true;
                     });
        if (seen != documents) std::fprintf(stderr, "rows read: %d\n", seen);
    });
}

void measure(const QString& engine, db::Connection& c) {
    addClients(c);
    bench::CompanyBenchHost host(c, 2);
    host::SetProgramHost(&host);
    int filled = 0;
    for (int documents : kSizes) {
        addDocuments(c, filled, documents);
        filled = documents;
        const WindowTimes warm = windowTimes(documents);  // warms the caches
        const int runs = warm.firstRows + warm.lastPage + warm.pageBefore + warm.thirdPage + warm.pageAfter > kMeasuredOnceMs ? 1 : kRuns;
        std::vector<double> first, last, before, third, after, plain;
        for (int i = 0; i < runs; ++i) {
            const WindowTimes t = i == 0 && runs == 1 ? warm : windowTimes(documents);
            first.push_back(t.firstRows);
            last.push_back(t.lastPage);
            before.push_back(t.pageBefore);
            third.push_back(t.thirdPage);
            after.push_back(t.pageAfter);
            plain.push_back(readPlain(c, documents));
        }
        const QString size = QStringLiteral("%1_docs_%2").arg(documents).arg(engine);
        const double p = bench::Median(plain);
        bench::PrintWithin(QStringLiteral("docadmin_first_rows_") + size, bench::Median(first), bench::kFirstRowsLineMs);
        bench::PrintWithin(QStringLiteral("docadmin_last_page_") + size, bench::Median(last), bench::kFirstRowsLineMs);
        bench::PrintWithin(QStringLiteral("docadmin_page_before_last_") + size, bench::Median(before),
                           bench::kFirstRowsLineMs);
        bench::PrintWithin(QStringLiteral("docadmin_third_page_") + size, bench::Median(third), bench::kFirstRowsLineMs);
        bench::PrintWithin(QStringLiteral("docadmin_page_after_third_") + size, bench::Median(after),
                           bench::kFirstRowsLineMs);
        bench::Print(QStringLiteral("docadmin_plain_read_") + size, p, "ms", 1);
        bench::Print(QStringLiteral("docadmin_first_rows_vs_plain_read_") + size, bench::Median(first) / p, "x", 2);
    }
    host::SetProgramHost(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_docadmin_bench"),
                                   [](db::Connection& c, const QString& engine) {
                                       c.setCatalogue(&schema::CompanyCatalogue());
                                       db::CreateDatabase(c, schema::CompanyCatalogue());
                                       measure(engine, c);
                                   });
}
