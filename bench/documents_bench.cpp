// Recalculating the totals of 10,000 stored documents of 5 rows each, against
// reading the same rows. Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "Catalogues.h"
#include "calc/StoredDocumentCalc.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"

using namespace velmarp;

namespace {

// main builds an SQLite file in a temporary directory, creates the company schema and passes one
// connection to fill, readRows and recalcTotals, in that order. Both timed passes depend on the
// rows fill has committed, and each walks documents 1 to kDocuments inside a single transaction,
// so the printed ratio compares work per document and not numbers of commits. The read pass goes
// first, so its figure is taken before any recalculation has run.
constexpr int kDocuments = 10000;
constexpr int kRowsEach = 5;

void fill(db::Connection& c) {
    db::Transaction t = c.transaction();
    c.execute("INSERT INTO TabValut (Codice_Valuta, Formato) VALUES ('EUR', '#,##0.00')");
    const Decimal8 rate = Decimal8::fromInt(1);
    for (int n = 1; n <= kDocuments; ++n) {
        c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataReg, CodVal, Cambio) "
                  "VALUES (1, ?, 'FATT', ?, ?, 'EUR', ?)",
                  {Value(n), Value(n), Value(QDate(2026, 1, 1)), Value(rate)});
        for (int r = 1; r <= kRowsEach; ++r) {
            // Row r of document n gets 100 * r plus 0 to 6: document 8, row 2 gives 200 + 8 % 7 =
            // 201. It can't be zero, and readRows relies on that to count rows.
            const Money taxable = Money::fromInt(100 * r + n % 7);
            c.execute("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Quantita, Costounitario, CodIVA, "
                      "Aliquota, CodRit, AliqRit, TotImp, TotRiga) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {Value(n), Value(r), Value(Decimal8::fromInt(1)), Value(taxable.to<8>(Rounding::HalfUp)),
                       Value(r % 2 ? "22" : "10"), Value(Decimal8::fromInt(r % 2 ? 22 : 10)), Value(r == 1 ? "RA" : ""),
                       Value(Decimal8::fromInt(r == 1 ? 20 : 0)), Value(taxable), Value(taxable)});
        }
    }
    t.commit();
}

double readRows(db::Connection& c) {
    QElapsedTimer timer;
    timer.start();
    db::Transaction t = c.transaction();
    long long seen = 0;
    for (int n = 1; n <= kDocuments; ++n) {
        // The header result is dropped; the query is there so that its cost counts in the
        // baseline.
        c.query("SELECT ID, CodVal, Cambio, DataReg, flgIVAIncl FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?",
                {Value(n)});
        c.forEachRow("SELECT TotImp, TotRiga, CodIVA, Aliquota, CodRit, AliqRit, Quantita FROM MovimentiMagazzino "
                     "WHERE Esercizio = 1 AND Numero = ? ORDER BY NumRiga",
                     {Value(n)}, [&](const db::RowView& row) {
                         seen += row.value(0).toMoney().units() != 0;
                         return true;
                     });
    }
    t.commit();
    // A wrong count is only reported on stderr, and the time is still returned.
    if (seen != kDocuments * kRowsEach) std::fprintf(stderr, "rows read: %lld\n", seen);
    return timer.nsecsElapsed() / 1e6;
}

double recalcTotals(db::Connection& c) {
    documents::DocumentContext context{c, "bench", "PC"};
    QElapsedTimer timer;
    timer.start();
    db::Transaction t = c.transaction();
    for (int n = 1; n <= kDocuments; ++n) {
        Money total;
        // Any result but 0 counts as a failure; the loop goes on and the transaction is still
        // committed.
        if (documents::RecalcDocTotals(context, 1, n, total) != 0) std::fprintf(stderr, "document %d failed\n", n);
    }
    t.commit();
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared before the connection, so it is destroyed after it: the directory is removed only
    // once the connection to the file inside it is gone.
    QTemporaryDir dir;
    db::ConnectionSettings settings;
    settings.engine = db::Engine::SQLite;
    settings.path = dir.filePath("documents.db");
    settings.createIfMissing = true;
    auto connection = db::OpenConnection(settings);
    connection->setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(*connection, schema::CompanyCatalogue());
    fill(*connection);
    const double read = readRows(*connection);
    const double recalc = recalcTotals(*connection);
    std::printf("documents_read_rows_sqlite: %.1f ms\n", read);
    std::printf("documents_recalc_totals_sqlite: %.1f ms\n", recalc);
    std::printf("documents_recalc_vs_read_sqlite: %.2f x\n", recalc / read);
    return 0;
}
