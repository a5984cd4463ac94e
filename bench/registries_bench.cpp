// The registries' windows over 10,000, then 100,000 clients, suppliers and
// services: the client card showing one client (ShowData) and emptying the
// card with its proposed code (Clear), each against reading that client's
// row; the lookup lists of clients, suppliers and services and the price-list
// update window, each from its opening to its first rows painted, against a
// plain read of the same rows. SQLite always; PostgreSQL too when the private
// server's folder is given. Prints "name: value unit" lines, and "short:"
// where a figure goes beyond its line.
//
// Usage: registries_bench [PostgreSQL server folder written by scripts/pg-test-server.sh]

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "ProgramHost.h"
#include "browse/BrowseSql.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/SessionServices.h"
#include "forms/ControlValue.h"
#include "grid/DataGrid.h"
#include "lists/Lista.h"
#include "windows/frmAnagCli.h"
#include "windows/frmListiniUpd.h"

using namespace velmarp;

namespace {

// Measure drives the run: it creates the company, installs the program host, the lookup connection
// and the session services that the windows work with, then for each size tops up the tables and
// times the card and the lists. Those three settings are global and refer to the connection or to
// a local host, so they must be in place before a window opens and be cleared before Measure
// returns. Card figures are means over a fixed number of repeats, while list figures are medians
// taken after warming. Missing rows are reported on stderr and do not stop the run.
constexpr int kSizes[] = {10000, 100000};
constexpr int Repeats = 50;

// Stands in for the running program: it hands out the benchmark's connection as the company's and
// gives the same full rights whatever key is asked for. It keeps only a reference, so the
// connection must outlive it.
class BenchHost : public host::ProgramHost {
public:
    // The mask has six places, the same width as the codes made by Code.
    explicit BenchHost(db::Connection& company) : company_(company) { Context().MaskCli = QStringLiteral("000000"); }
    db::Connection* CompanyConnection() override { return &company_; }
    QStringList KeyRights(const QString&) override { return {QStringLiteral("FULL"), QString(), QString()}; }

private:
    db::Connection& company_;
};

QString Code(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

void CreateCompany(db::Connection& c) {
    db::CreateDatabase(c, schema::CompanyCatalogue());
    c.setCatalogue(&schema::CompanyCatalogue());
    // The country IT is the one Fill gives to its clients. The column name goes through the
    // dialect because DESC is a reserved word in SQL.
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, Lng1) VALUES ('NA', 'IT', 'Italia', 11)")
                  .arg(c.dialect().identifier(QStringLiteral("Desc"))));
}

// Clients, suppliers and services from+1 ... to; every tenth client with a
// price list of its own of three rows.
void Fill(db::Connection& c, int from, int to) {
    db::Transaction t = c.transaction();
    db::TableInserter clients(c, "TbClient", {"cmclcodcli", "cmclragsoc", "cmclindirizzo", "cmclcitta", "cmclcodnaz",
                                              "Stato", "cmcllistinoadhoc"});
    db::TableInserter suppliers(c, "TbFornitori", {"cmfocodfor", "cmforagsoc", "cmfoindirizzo", "cmfocitta", "Stato"});
    db::TableInserter services(c, "Articoli", {"CodArt", "Descrizione", "PrezzoStd", "CostoStd", "grMerc1", "grMerc2",
                                               "Stato"});
    db::TableInserter lists(c, "Listini", {"CodLis", "CodArt", "Prezzo", "Time"});
    for (int n = from + 1; n <= to; ++n) {
        // Scatters the names so that their order differs from that of the codes: 1 gives 7919, 2
        // gives 15838 and 13 gives 2944. As 100003 is prime and larger than the highest n, no two
        // clients share a name; the largest product, 791,900,000, still fits an int.
        const QString name = QStringLiteral("Cliente %1").arg((n * 7919) % 100003);
        // Gives 1,000 clients with their own list at the first size and 10,000 at the second.
        // Client 5000, the one MeasureCard shows, is among them.
        const bool ownList = n % 10 == 0;
        clients.add({Value(Code(n)), Value(name), Value(QStringLiteral("Via Roma, %1").arg(n % 200)),
                     Value(QStringLiteral("Città %1").arg(n % 97)), Value(QStringLiteral("IT")), Value(0), Value(ownList)});
        suppliers.add({Value(Code(n)), Value(QStringLiteral("Fornitore %1").arg((n * 7919) % 100003)),
                       Value(QStringLiteral("Via Po, %1").arg(n % 200)), Value(QStringLiteral("Città %1").arg(n % 97)),
                       Value(0)});
        services.add({Value(QStringLiteral("S%1").arg(n, 6, 10, QLatin1Char('0'))),
                      Value(QStringLiteral("Servizio %1").arg((n * 7919) % 100003)), Value(Decimal8::fromInt(50 + n % 100)),
                      Value(Decimal8::fromInt(20 + n % 50)), Value(QStringLiteral("G%1").arg(n % 10)),
                      Value(QStringLiteral("%1").arg(n % 7)), Value(0)});
        if (ownList)
            for (int k = 1; k <= 3; ++k)
                lists.add({Value(QStringLiteral("C.") + Code(n)), Value(QStringLiteral("S%1").arg(k, 6, 10, QLatin1Char('0'))),
                           Value(Decimal8::fromInt(40 + k)), Value(QDateTime(QDate(2026, 1, k), QTime(9, 0)))});
    }
    // The inserters are flushed before the commit, so that rows they still hold become part of
    // this transaction.
    clients.flush();
    suppliers.flush();
    services.flush();
    lists.flush();
    t.commit();
}

double PlainRead(db::Connection& c, const QString& sql) {
    // The rows are fetched and dropped, so the figure holds the query and the reading, with no
    // work on the values.
    return bench::MillisOf([&] { c.forEachRow(sql, {}, [](const db::RowView&) { return true; }); });
}

// The lookup list of `key` opened from a field, to its first rows painted.
double LookupListFirstRows(db::Connection& c, const QString& key) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    // The list's definition is prepared before the timer starts, so the figure begins with the
    // call to Lista.
    const forms::FieldList list = registries::BrowseList(c, key, QStringLiteral("txt"));
    double ms = 0;
    QElapsedTimer timer;
    // Takes the place of the dialog's modal loop while in scope, so the list opens without waiting
    // for a user. It must exist before Lista is called.
    ScopedModalRunner runner([&](QDialog& dialog) {
        dialog.show();
        DataGrid* grid = dialog.findChild<DataGrid*>();
        if (!grid || !bench::FirstRowsPainted(*grid)) std::fprintf(stderr, "%s: no rows shown\n", qPrintable(key));
        // Read inside the runner, so closing the dialog and returning from Lista are not counted.
        // Were no dialog run, ms would stay 0.
        ms = double(timer.nsecsElapsed()) / 1e6;
        // Rejected ends the list as if nothing had been chosen.
        return int(QDialog::Rejected);
    });
    timer.start();
    Lista(field, list.source, list.fields, list.targets, -1, -1, list.title, list.browseField, list.columnFormats);
    return ms;
}

double PriceListUpdateFirstRows(db::Connection& c) {
    registries::frmListiniUpd w(c);
    // The window is constructed before the clock starts; the figure covers Init and the painting
    // of the first rows.
    const double ms = bench::MillisOf([&] {
        w.Init();
        if (!bench::FirstRowsPainted(*w.findChild<DataGrid*>())) std::fprintf(stderr, "price lists: no rows shown\n");
    });
    w.close();
    // Handles the events left by closing now, outside the timing, so that they do not weigh on the
    // next run.
    QApplication::processEvents();
    return ms;
}

void MeasureCard(db::Connection& c, const QString& size) {
    // Client 005000 exists from the first size on, so both sizes read and show the same client.
    const QString code = Code(5000);
    const double read = bench::MillisOf([&] {
        for (int i = 0; i < Repeats; ++i)
            c.query(QStringLiteral("SELECT * FROM TbClient WHERE cmclcodcli = ?"), {Value(code)});
    }) / Repeats;
    bench::Print(QStringLiteral("client_row_read_") + size, read, "ms");
    registries::frmAnagCli card(c);
    card.Init();
    const double show = bench::MillisOf([&] {
        for (int i = 0; i < Repeats; ++i) {
            // The code is set again before each ShowData, so this small cost is part of the
            // figure.
            forms::SetControlText(card.keyControl(), code);
            card.ShowData();
        }
    }) / Repeats;
    bench::PrintWithin(QStringLiteral("client_showdata_") + size, show, bench::kFirstRowsLineMs);
    bench::Print(QStringLiteral("client_showdata_vs_row_read_") + size, show / read, "ratio");
    // Only the first Clear finds the client's data on the card; the later ones start from a card
    // already cleared, and the mean covers them all.
    const double clear = bench::MillisOf([&] {
        for (int i = 0; i < Repeats; ++i) card.Clear();
    }) / Repeats;
    bench::PrintWithin(QStringLiteral("client_clear_with_proposal_") + size, clear, bench::kFirstRowsLineMs);
    bench::Print(QStringLiteral("client_clear_vs_row_read_") + size, clear / read, "ratio");
    card.close();
}

void MeasureLists(db::Connection& c, int size, const QString& engine) {
    // For each list: the key that BrowseList looks up, the word used in the figure's name, and the
    // plain query it is compared with.
    const struct {
        const char* key;
        const char* name;
        const char* plain;
    } lists[] = {
        {"CLIENTI", "clients", "SELECT cmclcodcli, cmclragsoc, cmclpiva, cmclcfiscale, cmclcitta, cmclindirizzo, "
                               "cmclcodprov FROM TbClient ORDER BY cmclcodcli"},
        {"FORNITORI", "suppliers", "SELECT cmfocodfor, cmforagsoc, cmfopiva, cmfocfiscale, cmfocitta, cmfoindirizzo, "
                                   "cmfocodprov FROM TbFornitori ORDER BY cmfocodfor"},
        {"ARTICOLI", "services", "SELECT CodArt, Descrizione, PrezzoStd, CostoStd, grMerc1, grMerc2, Tipologia "
                                 "FROM Articoli ORDER BY CodArt"},
    };
    for (const auto& list : lists) {
        const QString suffix = QStringLiteral("%1_%2_%3").arg(size).arg(QLatin1String(list.name), engine);
        bench::PrintWithin(QStringLiteral("lookup_list_first_rows_") + suffix,
                           bench::MedianAfterWarming([&] { return LookupListFirstRows(c, QLatin1String(list.key)); }),
                           bench::kFirstRowsLineMs);
        bench::Print(QStringLiteral("lookup_list_plain_read_") + suffix,
                     bench::MedianAfterWarming([&] { return PlainRead(c, QLatin1String(list.plain)); }), "ms", 1);
    }
    const QString suffix = QStringLiteral("%1_clients_%2").arg(size).arg(engine);
    bench::PrintWithin(QStringLiteral("price_list_update_first_rows_") + suffix,
                       bench::MedianAfterWarming([&] { return PriceListUpdateFirstRows(c); }), bench::kFirstRowsLineMs);
    bench::Print(QStringLiteral("price_list_update_plain_read_") + suffix,
                 bench::MedianAfterWarming([&] {
                     // Fill gives every client Stato 0, so the condition leaves none out and the
                     // read grows with the size.
                     return PlainRead(c, QStringLiteral("SELECT c.cmclcodcli, c.cmclragsoc, c.cmcllistinoadhoc "
                                                        "FROM TbClient c WHERE c.Stato = 0 ORDER BY c.cmclcodcli"));
                 }),
                 "ms", 1);
}

void Measure(db::Connection& c, const QString& engine) {
    CreateCompany(c);
    BenchHost host(c);
    host::SetProgramHost(&host);
    db::SetLookupConnection(&c);
    SetSessionServices({&c, QStringLiteral("Bench"), QStringLiteral("bench"), {}, {}, {}, {}, {}});
    // Fill adds only what is missing: first clients 1 to 10,000, then 10,001 to 100,000. Starting
    // again from 0 would insert the same codes twice.
    int filled = 0;
    for (int size : kSizes) {
        Fill(c, filled, size);
        filled = size;
        MeasureCard(c, QStringLiteral("%1_clients_%2").arg(size).arg(engine));
        MeasureLists(c, size, engine);
    }
    // Cleared while host and the connection still exist, so that no global pointer to them is left
    // when the next engine's run begins.
    SetSessionServices({});
    db::SetLookupConnection(nullptr);
    host::SetProgramHost(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform when QApplication is constructed, so this must come first. With
    // offscreen no display is needed, and a value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("registries_bench"), Measure);
}
