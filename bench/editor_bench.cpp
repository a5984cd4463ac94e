// Opening a stored document of 400 rows in the document editor (offscreen),
// against reading its header and rows with plain queries in the same run, and
// the statements one opening sends. SQLite always; PostgreSQL too when the
// private server's folder is given. Prints "name: value unit" lines, and
// "short:" where the opening goes beyond the line of a window's first rows.

#include <QApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "CompanyBenchHost.h"
#include "Catalogues.h"
#include "ProgramHost.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "db/schema/DatabaseCreation.h"
#include "editor/frmDoc.h"
#include "seeds/ShippedDocumentTypes.h"

using namespace velmarp;

namespace {

// measure stores one document, registers a BenchHost and the lookup connection, then alternates
// openInEditor and readPlain for kRuns rounds and prints the medians. openInEditor passes no
// connection to the window, so both registrations have to be in place before the first opening and
// stay until the last. That first opening supplies the statement count and is left out of the
// medians.
constexpr int kRows = 400;
constexpr int kRuns = 5;

// Ties year 2026 to fiscal year number 1 in both directions, matching the TbEsercizi row that fill
// inserts; any other year or number gives 0. The EUR set in the constructor matches the document's
// CodVal.
class BenchHost : public bench::CompanyBenchHost {
public:
    explicit BenchHost(db::Connection& c) : CompanyBenchHost(c) { Context().CodValuta = QStringLiteral("EUR"); }
    int EsercizioDaAnno(int year) override { return year == 2026 ? 1 : 0; }
    int GetAnnoEsercizio(int number) override { return number == 1 ? 2026 : 0; }
};

void fill(db::Connection& c) {
    schema::AddShippedDocumentTypes(c);
    db::Transaction t = c.transaction();
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) VALUES (1, 2026, ?, ?, 'EUR')",
              {Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES ('C001', 'Cliente')");
    c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Causale, "
              "TipoControparte, Contropartita, CodVal, Cambio) VALUES (1, 1, 'FATT', '', 1, ?, 'VEN', 'C', 'C001', "
              "'EUR', ?)",
              {Value(QDate(2026, 3, 1)), Value(Decimal8::fromInt(1))});
    for (int r = 1; r <= kRows; ++r) {
        const Money taxable = Money::fromInt(100 + r);
        // 22 percent worked on whole Money units, where the integer division drops any remainder.
        // TotRiga adds the same units, so it equals taxable plus tax exactly: row 1 has 101
        // taxable, 22.22 tax and 123.22 in total.
        const Money tax = Money::fromUnits(taxable.units() * 22 / 100);
        c.execute("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Articolo, Descrizione, Quantita, "
                  "Costounitario, CodIVA, Aliquota, TotImp, TotIVA, TotRiga, CodRit, AliqRit) "
                  "VALUES (1, 1, ?, 'CONS', 'Consulenza', ?, ?, '22', ?, ?, ?, ?, 'RA', ?)",
                  {Value(r), Value(Decimal8::fromInt(1)), Value(taxable.to<8>(Rounding::HalfUp)),
                   Value(Decimal8::fromInt(22)), Value(taxable), Value(tax),
                   Value(Money::fromUnits(taxable.units() + tax.units())), Value(Decimal8::fromInt(20))});
    }
    t.commit();
}

double openInEditor() {
    return bench::MillisOf([] {
        auto* w = new documents::frmDoc;
        w->TipoDoc = QStringLiteral("FATT");
        w->NumDoc = 1;
        w->resize(1366, 700);
        // The type and number that pick the document are set before Init, since the rows are
        // expected in the engine as soon as it returns.
        w->Init();
        if (w->engine().rows().size() != size_t(kRows)) std::fprintf(stderr, "rows shown: %zu\n", w->engine().rows().size());
        w->close();
        // Handles the events left by the closing window inside the timed block, so they don't
        // spill into the plain read that follows.
        QApplication::processEvents();
    });
}

double readPlain(db::Connection& c) {
    return bench::MillisOf([&] {
        c.query("SELECT * FROM MovMagTestata WHERE TipoDoc = 'FATT' AND Esercizio = 1 AND SerieDoc = '' AND NumDoc = 1");
        long long seen = 0;
        c.forEachRow("SELECT * FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = 1 ORDER BY NumRiga", {},
                     [&](const db::RowView& row) {
                         // The taxable amounts start at 101, so a row that was read always counts
                         // and seen must end at kRows.
                         seen += row.value(QStringLiteral("TotImp")).toMoney().units() != 0;
                         return true;
                     });
        if (seen != kRows) std::fprintf(stderr, "rows read: %lld\n", seen);
    });
}

void measure(const char* engine, db::Connection& c) {
    fill(c);
    BenchHost host(c);
    host::SetProgramHost(&host);
    db::SetLookupConnection(&c);
    // roundTrips is a running count, so one opening is the difference between two readings. It is
    // taken on the first opening and therefore includes what the caches may spare the later ones.
    const long long before = c.roundTrips();
    openInEditor();  // warms the caches once
    const long long statements = c.roundTrips() - before;
    std::vector<double> open, plain;
    for (int i = 0; i < kRuns; ++i) {
        // The two measures alternate, so a slow spell of the machine tends to fall on both and not
        // on one side of the ratio.
        open.push_back(openInEditor());
        plain.push_back(readPlain(c));
    }
    // host is a local object and c belongs to the caller, so both registrations are withdrawn
    // before either can go away.
    db::SetLookupConnection(nullptr);
    host::SetProgramHost(nullptr);
    const double o = bench::Median(open), p = bench::Median(plain);
    bench::PrintWithin(QStringLiteral("editor_open_400_rows_%1").arg(QLatin1String(engine)), o, bench::kFirstRowsLineMs);
    std::printf("editor_open_statements_400_rows_%s: %lld statements\n", engine, statements);
    std::printf("editor_plain_read_400_rows_%s: %.2f ms\n", engine, p);
    std::printf("editor_open_vs_plain_read_%s: %.1f x\n", engine, o / p);
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plugin when it is constructed, so the variable must be set
    // before that. A value already in the environment is kept, which lets the window be watched on
    // a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_editor_bench"),
                                   [](db::Connection& c, const QString& engine) {
                                       c.setCatalogue(&schema::CompanyCatalogue());
                                       db::CreateDatabase(c, schema::CompanyCatalogue());
                                       measure(qPrintable(engine), c);
                                   });
}
