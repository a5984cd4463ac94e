// The daily windows of an office's size: a company with 10,000 clients and
// 10,000, then 100,000 pro-forma notes over five fiscal years, each with one
// instalment (most of them overdue, a fifth settled). For each window, the
// time from opening it to its first rows painted, beside a plain read of the
// same rows: the billing-run window's documents procedure and its selection
// of the notes to bill, the PDF send list of the notes and the reminders
// page of the schedule. SQLite always; PostgreSQL too when the private
// server's folder is given. Prints "name: value unit" lines, and "short:"
// where a figure goes beyond its line. VELMARP_BENCH_ONLY=reminders (or
// billrun, pdfsend) measures that window alone.

#include <QApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "CompanyBenchHost.h"
#include "ProgramHost.h"
#include "billrun/BillingRunCandidates.h"
#include "billrun/frmDocmng.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"
#include "grid/DataGrid.h"
#include "pdfsend/frmDocPdfSend.h"
#include "seeds/ShippedDocumentTypes.h"
#include "windows/frmScadView.h"

using namespace velmarp;

namespace {

constexpr int kClients = 10000;
constexpr int kYears = 5;  // fiscal years 1 ... 5: 2022 ... 2026
constexpr int kSizes[] = {10000, 100000};
constexpr int kRuns = 5;
constexpr double kMeasuredOnceMs = 3000;

// Whether the window's figures are measured in this run.
bool measured(const char* window) {
    const QString only = qEnvironmentVariable("VELMARP_BENCH_ONLY");
    return only.isEmpty() || only == QLatin1String(window);
}

QString clientCode(int n) { return QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')); }

void addCompany(db::Connection& c) {
    db::CreateSessionWorkTables(c, schema::CompanyCatalogue());
    schema::AddShippedDocumentTypes(c);
    db::Transaction t = c.transaction();
    for (int y = 1; y <= kYears; ++y)
        c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin) VALUES (?, ?, ?, ?)",
                  {Value(y), Value(2021 + y), Value(QDate(2021 + y, 1, 1)), Value(QDate(2021 + y, 12, 31))});
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, flg1, Memo1) VALUES ('DX', '2', 'Documenti', ?, 'NOTA|')")
                  .arg(c.dialect().identifier(QStringLiteral("Desc"))),
              {Value(false)});
    db::TableInserter clients(c, "TbClient", {"cmclcodcli", "cmclragsoc", "cmclemail"});
    for (int k = 1; k <= kClients; ++k)
        clients.add({Value(clientCode(k)), Value(QStringLiteral("Cliente %1").arg(k)),
                     Value(k % 3 == 0 ? QString() : QStringLiteral("cliente%1@example.com").arg(k))});
    clients.flush();
    t.commit();
}

// Notes from+1 ... to, spread over the years, each with its instalment.
void addNotes(db::Connection& c, int from, int to) {
    db::Transaction t = c.transaction();
    db::TableInserter notes(c, "MovMagTestata", {"Esercizio", "Numero", "TipoDoc", "NumDoc", "DataDoc", "Causale",
                                                 "TipoControparte", "Contropartita", "Stato", "c_Totale"});
    db::TableInserter due(c, "Scadenze", {"Esercizio", "Numero", "NumRegMag", "Tipo", "CodAnag", "CodPag", "NumDoc",
                                          "DataDoc", "Documento", "c_TotScad"});
    db::TableInserter instalments(c, "ScadRighe", {"Esercizio", "Numero", "NRata", "Tipo", "DataScad", "Importo",
                                                   "c_Importo", "Pagato", "c_Pagato", "CodVal", "Cambio", "flg1", "flg3"});
    for (int n = from + 1; n <= to; ++n) {
        const int year = 1 + n % kYears;
        const QDate date = QDate(2021 + year, 1, 1).addDays(n % 360);
        const QString client = clientCode(n % kClients + 1);
        const Money amount = Money::fromInt(100 + n % 50);
        const bool settled = n % 5 == 0;
        notes.add({Value(year), Value(n), Value(QStringLiteral("NOTA")), Value(n), Value(date), Value(QStringLiteral("VEN")),
                   Value(QStringLiteral("C")), Value(client), Value(0), Value(amount)});
        due.add({Value(year), Value(n), Value(n), Value(QStringLiteral("C")), Value(client), Value(QStringLiteral("RD30")),
                 Value(n), Value(date), Value(QStringLiteral("Nota n. %1").arg(n)), Value(amount)});
        instalments.add({Value(year), Value(n), Value(1), Value(QStringLiteral("RD")), Value(date.addDays(30)), Value(amount),
                         Value(amount), Value(settled ? amount : Money()), Value(settled ? amount : Money()),
                         Value(QStringLiteral("EUR")), Value(1), Value(settled), Value(false)});
    }
    notes.flush();
    due.flush();
    instalments.flush();
    t.commit();
}

// Paints the grid's first rows; false when it shows none.
bool painted(DataGrid& grid) {
    QApplication::processEvents();
    grid.viewport()->repaint();
    return grid.displayRowCount() > 0;
}

template <typename Window>
double shownAndClosed(const std::function<Window*()>& open, const std::function<DataGrid&(Window&)>& grid,
                      const char* what) {
    Window* w = nullptr;
    const double ms = bench::MillisOf([&] {
        w = open();
        if (!painted(grid(*w))) std::fprintf(stderr, "%s: no rows shown\n", what);
    });
    w->close();
    delete w;
    QApplication::processEvents();
    return ms;
}

double billingRunWindow() {
    return shownAndClosed<services::frmDocmng>(
        [] {
            auto* w = new services::frmDocmng;
            w->resize(1200, 600);
            w->Init();
            w->show();
            w->selectProcedure(2);
            return w;
        },
        [](services::frmDocmng& w) -> DataGrid& { return *w.grid(); }, "billing run");
}

double pdfSendWindow() {
    return shownAndClosed<frmDocPdfSend>(
        [] {
            auto* w = new frmDocPdfSend;
            w->resize(1200, 600);
            w->show();
            w->setDocumentType(QStringLiteral("NOTA"));
            return w;
        },
        [](frmDocPdfSend& w) -> DataGrid& { return *w.grid(); }, "pdf send");
}

// The reminders page is a page of the schedule window, chosen from its task
// panel once the window shows the clients' schedule (schedule_bench measures that): the
// time from choosing it to its first rows painted.
double remindersPage(const documents::DocumentContext& context) {
    collections::frmScadView w(context);
    w.resize(1200, 600);
    w.Init(QStringLiteral("C"), QString());
    w.show();
    painted(w.scheduleGrid());
    const double ms = bench::MillisOf([&] {
        w.ShowPage(QStringLiteral("solleciti"));
        if (!painted(w.remindersGrid())) std::fprintf(stderr, "reminders: no rows shown\n");
    });
    w.close();
    QApplication::processEvents();
    return ms;
}

double plainRead(db::Connection& c, const QString& sql) {
    return bench::MillisOf([&] {
        c.forEachRow(sql, {}, [](const db::RowView&) { return true; });
    });
}

// The median of `runs` timings of `work` after one that warms the caches
// (that one alone when it is slow).
double timed(const std::function<double()>& work) {
    const double warm = work();
    if (warm > kMeasuredOnceMs) return warm;
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) times.push_back(work());
    return bench::Median(times);
}

void measure(const QString& engine, db::Connection& c) {
    addCompany(c);
    bench::CompanyBenchHost host(c, kYears);
    host::SetProgramHost(&host);
    const documents::DocumentContext context{c, QStringLiteral("bench"), QStringLiteral("PC1"), QStringLiteral("EUR"), kYears};
    int filled = 0;
    for (int notes : kSizes) {
        addNotes(c, filled, notes);
        filled = notes;
        // The server plans with the statistics it gathers by itself a while
        // after a bulk load, and its own vacuum then makes it plan again:
        // both done at once, so that no figure is timed without them or
        // with a plan made again in the middle of the runs.
        if (c.engine() == db::Engine::PostgreSQL) c.execute(QStringLiteral("VACUUM ANALYZE"));
        const QString size = QStringLiteral("%1_notes_%2").arg(notes).arg(engine);
        if (measured("billrun")) {
            size_t selected = 0;
            const double selection = timed([&] {
                return bench::MillisOf([&] {
                    const QStringList notes{QStringLiteral("NOTA")};
                    selected = services::ReadCandidateIds(
                                   c, QStringLiteral("SELECT q.id FROM (%1) q")
                                          .arg(services::DocumentCandidatesCountSelect(c.dialect(), notes)))
                                   .size();
                });
            });
            if (selected != size_t(notes)) std::fprintf(stderr, "notes selected: %zu\n", selected);
            bench::PrintWithin(QStringLiteral("billrun_documents_selection_") + size, selection, bench::kSelectionLineMs);
            bench::PrintWithin(QStringLiteral("billrun_documents_first_rows_") + size, timed(billingRunWindow),
                               bench::kFirstRowsLineMs);
            bench::Print(QStringLiteral("billrun_documents_plain_read_") + size,
                         timed([&] {
                             return plainRead(c, QStringLiteral("SELECT h.ID, h.Esercizio, h.NumDoc, h.DataDoc, k.cmclragsoc "
                                                                "FROM MovMagTestata h JOIN TbClient k ON k.cmclcodcli = "
                                                                "h.Contropartita ORDER BY h.Esercizio, h.DataDoc, h.ID"));
                         }),
                         "ms", 1);
        }
        if (measured("pdfsend")) {
            bench::PrintWithin(QStringLiteral("pdfsend_first_rows_") + size, timed(pdfSendWindow), bench::kFirstRowsLineMs);
            bench::Print(QStringLiteral("pdfsend_plain_read_") + size,
                         timed([&] {
                             return plainRead(c, QStringLiteral("SELECT h.Esercizio, h.Numero, h.NumDoc, h.DataDoc, "
                                                                "k.cmclragsoc, k.cmclemail FROM MovMagTestata h JOIN TbClient k "
                                                                "ON k.cmclcodcli = h.Contropartita WHERE h.Esercizio = %1 "
                                                                "ORDER BY h.SerieDoc, h.NumDoc, h.Numero")
                                                     .arg(kYears));
                         }),
                         "ms", 1);
        }
        if (measured("reminders")) {
            bench::PrintWithin(QStringLiteral("reminders_first_rows_") + size, timed([&] { return remindersPage(context); }),
                               bench::kFirstRowsLineMs);
            bench::Print(QStringLiteral("reminders_plain_read_") + size,
                         timed([&] {
                             return plainRead(c, QStringLiteral("SELECT r.IDRec, s.CodAnag, k.%1, s.Documento, r.DataScad, "
                                                                "r.c_Importo FROM ScadRighe r JOIN Scadenze s ON s.Esercizio "
                                                                "= r.Esercizio AND s.Numero = r.Numero JOIN TbClient k ON "
                                                                "k.cmclcodcli = s.CodAnag WHERE r.flg1 = %2 "
                                                                "ORDER BY r.DataScad, s.DataDoc, s.NumDoc, r.IDRec")
                                                     .arg(QStringLiteral("cmclragsoc"), c.dialect().boolLiteral(false)));
                         }),
                         "ms", 1);
        }
    }
    host::SetProgramHost(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_office_bench"),
                                   [](db::Connection& c, const QString& engine) {
                                       c.setCatalogue(&schema::CompanyCatalogue());
                                       db::CreateDatabase(c, schema::CompanyCatalogue());
                                       measure(engine, c);
                                   });
}
