// The document administration list of a type with 10,000 documents of the
// year (and as many of another year): the time from opening the window and
// choosing the type to its first rows shown, against reading the type's
// documents with their party names in one plain query in the same run.
// SQLite always; PostgreSQL too when the private server's folder is given.
// Prints "name: value unit" lines.

#include <QApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "CompanyBenchHost.h"
#include "Catalogues.h"
#include "ProgramHost.h"
#include "admin/DocAdminList.h"
#include "admin/frmDocMgr.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "grid/DataGrid.h"
#include "seeds/ShippedDocumentTypes.h"

using namespace velmarp;

namespace {

constexpr int kDocuments = 10000;
constexpr int kClients = 1000;
constexpr int kRuns = 5;

void fill(db::Connection& c) {
    schema::AddShippedDocumentTypes(c);
    db::Transaction t = c.transaction();
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin) VALUES (1, 2025, ?, ?), (2, 2026, ?, ?)",
              {Value(QDate(2025, 1, 1)), Value(QDate(2025, 12, 31)), Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    for (int k = 1; k <= kClients; ++k)
        c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES (?, ?)",
                  {Value(QStringLiteral("C%1").arg(k, 5, 10, QLatin1Char('0'))), Value(QStringLiteral("Cliente %1").arg(k))});
    for (int year : {1, 2})
        for (int n = 1; n <= kDocuments; ++n)
            c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Causale, "
                      "TipoControparte, Contropartita, Stato) VALUES (?, ?, 'NOTA', ?, ?, ?, 'VEN', 'C', ?, 0)",
                      {Value(year), Value(n), Value(n % 4 == 0 ? QStringLiteral("B") : QString()), Value(n),
                       Value(QDate(2025 + year - 1, 1, 1).addDays(n % 360)),
                       Value(QStringLiteral("C%1").arg(n % kClients + 1, 5, 10, QLatin1Char('0')))});
    t.commit();
}

double firstRowsShown() {
    return bench::MillisOf([] {
        auto* w = new documents::frmDocMgr;
        w->resize(1200, 600);
        w->Init();
        w->chooseNode(QStringLiteral("NOTA"));
        QApplication::processEvents();
        if (w->grid()->dataRowCount() != kDocuments || w->grid()->cellText(0, 4).isEmpty())
            std::fprintf(stderr, "rows listed: %d\n", w->grid()->dataRowCount());
        w->close();
        QApplication::processEvents();
    });
}

double readPlain(db::Connection& c) {
    return bench::MillisOf([&] {
        int seen = 0;
        c.forEachRow(QStringLiteral("SELECT * FROM (%1) q ORDER BY SerieDoc, NumDoc, Numero")
                         .arg(documents::AdminDocumentsSelect(c.dialect(), QStringLiteral("NOTA"), 2)),
                     {}, [&](const db::RowView&) {
                         ++seen;
                         return true;
                     });
        if (seen != kDocuments) std::fprintf(stderr, "rows read: %d\n", seen);
    });
}

void measure(const char* engine, db::Connection& c) {
    fill(c);
    bench::CompanyBenchHost host(c, 2);
    host::SetProgramHost(&host);
    firstRowsShown();  // warms the caches once
    std::vector<double> shown, plain;
    for (int i = 0; i < kRuns; ++i) {
        shown.push_back(firstRowsShown());
        plain.push_back(readPlain(c));
    }
    host::SetProgramHost(nullptr);
    const double s = bench::Median(shown), p = bench::Median(plain);
    std::printf("docadmin_first_rows_10000_docs_%s: %.1f ms\n", engine, s);
    std::printf("docadmin_plain_read_10000_docs_%s: %.1f ms\n", engine, p);
    std::printf("docadmin_first_rows_vs_plain_read_%s: %.2f x\n", engine, s / p);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_docadmin_bench"),
                                   [](db::Connection& c, const QString& engine) {
                                       c.setCatalogue(&schema::CompanyCatalogue());
                                       db::CreateDatabase(c, schema::CompanyCatalogue());
                                       measure(qPrintable(engine), c);
                                   });
}
