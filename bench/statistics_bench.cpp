// Statistics over 100,000 document rows (20,000 documents of 1,000 clients):
// revenue by client and service (code 1) and by service (code 4) computed
// into the work table, against a plain GROUP BY of the same rows in the same
// run. SQLite always; PostgreSQL when the private server's folder is given.
// Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "core/FixedDecimal.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "db/schema/DatabaseCreation.h"
#include "prints/StatFill.h"

using namespace velmarp;

namespace {

constexpr int kClients = 1000;
constexpr int kDocuments = 20000;
// 20,000 documents of five rows give the 100,000 rows measured.
constexpr int kRowsEach = 5;
constexpr int kServices = 50;

// Writes the lookup rows, services and clients before the documents that refer to them by code,
// all in one transaction so that the many single inserts share one commit.
void fill(db::Connection& c) {
    db::Transaction t = c.transaction();
    c.execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, Descrizione, Statistiche, Segno) VALUES ('VEN', 'Vendita', ?, 1)"),
              {Value(true)});
    // Codes run from S001 to S050; the document rows below build theirs with the same padding, so
    // every row finds its service.
    for (int s = 1; s <= kServices; ++s)
        c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, CodUM) VALUES (?, ?, 'NR')"),
                  {Value(QStringLiteral("S%1").arg(s, 3, 10, QLatin1Char('0'))), Value(QStringLiteral("Servizio %1").arg(s))});
    for (int n = 1; n <= kClients; ++n)
        c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES (?, ?)"),
                  {Value(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'))), Value(QStringLiteral("Cliente %1").arg(n))});
    const QDate start(2026, 1, 1);
    // d % 360 keeps the dates between 1 January and 26 December 2026, inside the period measure
    // asks for. The client is 1 + d % 1000, so each client gets exactly 20 documents.
    for (int d = 1; d <= kDocuments; ++d) {
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, Causale, "
                                 "TipoControparte, Contropartita) VALUES (1, ?, 'NOTA', ?, ?, 'VEN', 'C', ?)"),
                  {Value(d), Value(d), Value(LocalDateTime(start.addDays(d % 360), QTime(0, 0))),
                   Value(QStringLiteral("%1").arg(1 + d % kClients, 6, 10, QLatin1Char('0')))});
        // Document 49, row 5 gets service S005 (1 + 54 % 50), quantity 3 and amount 95 (50 + 245 %
        // 200). The five rows of a document always name five different services.
        for (int r = 1; r <= kRowsEach; ++r)
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Articolo, "
                                     "Quantita, c_TotImp, pctProvv) VALUES (1, ?, ?, 'NOTA', ?, ?, ?, ?)"),
                      {Value(d), Value(r), Value(QStringLiteral("S%1").arg(1 + (d + r) % kServices, 3, 10, QLatin1Char('0'))),
                       Value(Decimal8::fromInt(1 + r % 3)), Value(Money::fromInt(50 + (d * r) % 200)),
                       Value(Decimal8::fromInt(r % 10))});
    }
    t.commit();
}

// The tables, including the session work tables, must exist before fill and FillStatistic run.
// Both statistics then read the same rows, as nothing adds documents between them.
void measure(db::Connection& c, const QString& engine) {
    c.setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(c, schema::CompanyCatalogue());
    db::CreateSessionWorkTables(c, schema::CompanyCatalogue());
    fill(c);
    // Holds the bytes that e points to, so it has to live until the last printf.
    const QByteArray name = engine.toLatin1();
    const char* e = name.constData();
    for (const int code : {1, 4}) {
        reports::StatFilter f;
        f.code = code;
        f.from = QDate(2026, 1, 1);
        f.to = QDate(2026, 12, 31);
        int rows = 0;
        const double statistic = bench::MillisOf([&] {
            // The transaction is opened and committed inside the timed part, so the cost of making
            // the computed rows permanent counts towards the statistic.
            db::Transaction t = c.transaction();
            rows = reports::FillStatistic(c, QStringLiteral("BENCH"), f, QStringLiteral("#,0.00"));
            t.commit();
        });
        // The same column list fills all three %1 places of the query, which keeps selection,
        // grouping and order in step. Code 1 yields 5,000 groups, because a client's documents all
        // repeat the same five services (1,000 x 5); code 4 yields 50.
        const QString groups = code == 1 ? QStringLiteral("h.Contropartita, r.Articolo") : QStringLiteral("r.Articolo");
        long long plainRows = 0;
        const double plain = bench::MillisOf([&] {
            c.forEachRow(QStringLiteral("SELECT %1, SUM(r.Quantita), SUM(r.c_TotImp) FROM MovMagTestata h INNER JOIN "
                                        "MovimentiMagazzino r ON r.Esercizio = h.Esercizio AND r.Numero = h.Numero "
                                        "GROUP BY %1 ORDER BY %1")
                             .arg(groups),
                         {}, [&](const db::RowView&) {
                             // Counting inside the callback makes the plain query deliver its
                             // groups to the program, and gives a number to set beside the one
                             // FillStatistic returns.
                             ++plainRows;
                             return true;
                         });
        });
        std::printf("statistic_code%d_groups_%s: %d rows (plain %lld)\n", code, e, rows, plainRows);
        std::printf("statistic_code%d_%s: %.1f ms\n", code, e, statistic);
        std::printf("statistic_code%d_plain_group_by_%s: %.1f ms\n", code, e, plain);
        // Above 1 the statistic is slower than the bare query: 300 ms against 100 ms prints 3.00
        // x.
        std::printf("statistic_code%d_vs_plain_%s: %.2f x\n", code, e, statistic / plain);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_statistics_bench"), measure);
}
