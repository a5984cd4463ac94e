// A billing run of services for clients with ten services each (10,000
// services for 1,000 clients unless sizes are given) into fee documents
// (rows, C.P.A. row, totals, VAT summary, notes, stock ledger, due dates on
// one- and two-instalment terms, services marked billed), against plain
// inserts of every row it wrote, in the same run; the time per service of
// each size against the smallest, and the round trips the run took. SQLite
// always; PostgreSQL too when the private server's folder is given.
// Usage: services_bench [server folder] [services ...]
// Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "billing/ServicesBilling.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"
#include "ProgramHost.h"
#include "duedates/SavedDocumentDueDates.h"
#include "seeds/PaymentSeeds.h"
#include "seeds/ShippedDocumentTypes.h"

using namespace velmarp;

namespace {

// Also the smallest size main accepts as a number, which guarantees at least one client and a
// nonzero document count in the divisions below.
constexpr int kServicesEach = 10;

// Pads the number to five digits, so 7 becomes C00007. The clients and their services both take
// their code from here, which is what ties a service to its client.
QString clientCode(int n) { return QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')); }

// Fills an empty company database in one transaction: first the fiscal year, document types,
// payment terms and lookup rows, then the clients and their services. Returns the identifiers of
// the services, which measure passes on as the selection to bill.
std::vector<long long> fill(db::Connection& c, int clients) {
    db::Transaction t = c.transaction();
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) VALUES (1, 2026, ?, ?, 'EUR')",
              {Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    schema::AddShippedDocumentTypes(c);
    schema::SeedPaymentTerms(c);
    c.execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('22', 'Iva 22%', ?)",
              {Value(Decimal8::fromInt(22))});
    c.execute("INSERT INTO Tabelle (Cat, Cod, sng1) VALUES ('RI', 'RA', ?)", {Value(Decimal8::fromInt(20))});
    c.execute("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, PctRicalcolo, CodIVAVen, NoMag) "
              "VALUES ('CPA', 'Contributo integrativo', 2, ?, '22', ?)",
              {Value(Decimal8::fromInt(4)), Value(true)});
    c.execute("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, str10c) "
              "VALUES ('@SERV@', 'DX', '1', 'NOTA', 'VEN', '')");
    db::TableInserter clientRows(c, "TbClient", {"cmclcodcli", "cmclragsoc", "cmclcoivdf", "cmclcocopa"});
    // Even clients get RD and odd ones BO3060, so both payment terms occur as soon as there are
    // two clients.
    for (int n = 1; n <= clients; ++n)
        clientRows.add({Value(clientCode(n)), Value(QStringLiteral("Cliente %1").arg(n)), Value(QStringLiteral("22")),
                        Value(n % 2 == 0 ? QStringLiteral("RD") : QStringLiteral("BO3060"))});
    clientRows.flush();
    db::TableInserter services(
        c, "Servizi", {"Tipo", "Codice", "Data", "Des", "UM", "Qta", "Prz", "CodIVA", "Aliquota", "TipoZaru", "Stato"});
    // Service s falls in month 1 + s, January to October, on a day from 1 to 28, which exists in
    // every month. For client 30 and s = 3 that gives 3 April, quantity 1, price 80 and TipoZaru
    // 1; only s = 3 and s = 7 get that 1.
    for (int n = 1; n <= clients; ++n)
        for (int s = 0; s < kServicesEach; ++s)
            services.add({Value(QStringLiteral("C")), Value(clientCode(n)), Value(QDate(2026, 1 + s, 1 + n % 28)),
                          Value(QStringLiteral("Consulenza")), Value(QStringLiteral("NR")),
                          Value(Decimal8::fromInt(1 + s % 3)), Value(Decimal8::fromInt(50 + 10 * s)),
                          Value(QStringLiteral("22")), Value(Decimal8::fromInt(22)), Value(s % 4 == 3 ? 1 : 0),
                          Value(0)});
    services.flush();
    std::vector<long long> ids;
    // The identifiers are assigned by the database, so they are read back after the flush rather
    // than worked out here. The table holds nothing but the rows just added, so no condition is
    // needed.
    c.forEachRow("SELECT ID FROM Servizi ORDER BY ID", {}, [&](const db::RowView& r) {
        ids.push_back(r.value(0).toInt());
        return true;
    });
    t.commit();
    return ids;
}

// The rows one table holds for the run's fiscal year, every column but the
// automatic identifier, read before the clock starts.
struct TableRows {
    QString table;
    // Names in the same order as the values of each row; plainInserts relies on this to find a
    // value by its column's position.
    QStringList columns;
    std::vector<std::vector<Value>> rows;
};

// The connection must already have its catalogue set and the table must be in it, because the
// column list comes from there. The condition is placed after WHERE as it stands, so it has to be
// a complete SQL expression.
TableRows readRows(db::Connection& c, const QString& table, const QString& condition) {
    TableRows t{table, {}, {}};
    const db::TableDef* def = c.catalogue()->table(table);
    // Leaving out the automatic identifier lets the database assign a new one when the row is
    // inserted again, instead of clashing with the original.
    for (const db::ColumnDef& col : def->columns)
        if (!col.autoIncrement) t.columns << col.name;
    c.forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(c.dialect().identifiers(t.columns), c.dialect().identifier(table), condition),
                 {}, [&](const db::RowView& r) {
                     std::vector<Value> row;
                     for (int i = 0; i < r.fieldCount(); ++i) row.push_back(r.value(i));
                     t.rows.push_back(std::move(row));
                     return true;
                 });
    return t;
}

// Every row the billing run wrote (headers, document rows, VAT summaries,
// due dates and instalments), inserted again as it is, in another fiscal
// year, in one transaction: what writing the same rows costs at the least.
double plainInserts(db::Connection& c) {
    // Works only after the billing run, whose rows in fiscal year 1 are the ones selected here.
    const QString year = QStringLiteral("Esercizio = 1");
    std::vector<TableRows> tables{
        readRows(c, "MovMagTestata", year), readRows(c, "MovimentiMagazzino", year),
        readRows(c, "MovMagExt", "IDRec IN (SELECT ID FROM MovMagTestata WHERE Esercizio = 1)"),
        readRows(c, "Scadenze", year), readRows(c, "ScadRighe", year)};
    for (TableRows& t : tables) {
        // indexOf gives -1 for a table without the column, and the loop below then leaves that
        // value alone.
        const int yearColumn = int(t.columns.indexOf("Esercizio"));
        const int recordColumn = t.table == "MovMagExt" ? int(t.columns.indexOf("IDRec")) : -1;
        for (std::vector<Value>& row : t.rows) {
            if (yearColumn >= 0) row[size_t(yearColumn)] = Value(2);
            // Rows of MovMagExt are moved by record number rather than by year: 12 becomes
            // 10000012, which stays clear of the existing numbers as long as those are below ten
            // million.
            if (recordColumn >= 0) row[size_t(recordColumn)] = Value(row[size_t(recordColumn)].toInt() + 10000000);
        }
    }
    // Reading the rows and changing their keys is finished by now, so the clock covers only the
    // inserts and their commit.
    return bench::MillisOf([&] {
        db::Transaction t = c.transaction();
        for (const TableRows& table : tables) {
            db::TableInserter inserter(c, table.table, table.columns);
            for (const std::vector<Value>& row : table.rows) inserter.insert(row);
        }
        t.commit();
    });
}

// The due-date engine the program's host hands to the billing run, installed while it lives.
class BenchHost : public host::ProgramHost {
public:
    // Registers the address of this object, so it must stay alive for as long as billing may ask
    // for due dates. The destructor takes the registration away again.
    BenchHost() { host::SetProgramHost(this); }
    ~BenchHost() override { host::SetProgramHost(nullptr); }
    std::optional<QString> DueDatesForSavedDocument(const documents::DocumentContext& context, int esercizio,
                                                    long long numero) override {
        return collections::DueDatesForSavedDocument(context, esercizio, numero);
    }
};

struct Figures {
    double billingMs = 0, plainMs = 0;
    long long roundTrips = 0;
    bool failed = false;
};

// The order matters: fill supplies the services, the billing run turns them into documents, and
// plainInserts then copies what the run wrote. It expects a newly created database, because fill
// inserts fixed codes and the year 1.
Figures measure(db::Connection& c, int services) {
    // Integer division: 10,000 services make 1,000 clients, and a remainder below ten is dropped.
    const int clients = services / kServicesEach;
    const std::vector<long long> ids = fill(c, clients);
    services::ServicesContext context{documents::DocumentContext{c, "bench", "PC1", "EUR", 1}, "PC1"};
    services::ParametriGenerazione run;
    run.procedure = "1";
    run.servicesRun = -1;
    // The last day of the fiscal year, later than every service date that fill produces.
    run.generationDate = LocalDateTime(QDate(2026, 12, 31));
    run.ids = ids;
    services::BillingCollaborators quiet = services::StandardBillingCollaborators();
    // Only the progress callback is replaced, with one that does nothing; the other collaborators
    // stay the standard ones, so the run does its normal work.
    quiet.progress = [](int, const QString&, double) {};
    services::BillingOutcome outcome;
    Figures f;
    // The connection's counter keeps running, so the difference isolates the billing run from the
    // filling before it and the plain inserts after it.
    const long long before = c.roundTrips();
    f.billingMs = bench::MillisOf([&] { outcome = services::BillServices(context, run, quiet); });
    f.roundTrips = c.roundTrips() - before;
    f.plainMs = plainInserts(c);
    // A run counts as good only if it reports done, raises no notice and leaves one entry more in
    // the buffer than there are clients: 1,001 for 10,000 services.
    f.failed = outcome.result != services::BillingDone || int(outcome.buffer.size()) != clients + 1 ||
               !outcome.notices.isEmpty();
    return f;
}

std::unique_ptr<db::Connection> create(const db::ConnectionSettings& settings) {
    auto c = db::OpenConnection(settings);
    // Set before anything else uses the connection, since readRows later asks it for the table
    // definitions.
    c->setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(*c, schema::CompanyCatalogue());
    return c;
}

// Each size on a database of its own; `open` makes it (empty when it cannot).
void measureSizes(const char* engine, const std::vector<int>& sizes,
                  const std::function<std::unique_ptr<db::Connection>(int size)>& open) {
    // Zero means no size has been measured yet. The first size in the list becomes the base: if it
    // takes 0.50 ms per service and a later one 0.60 ms, the later one prints 1.20 x.
    double firstPerService = 0;
    for (int size : sizes) {
        auto c = open(size);
        // A missing connection ends the whole list for this engine, not just the current size.
        if (!c) {
            std::printf("services_%s_skipped: 1 flag\n", engine);
            return;
        }
        const Figures f = measure(*c, size);
        const double perService = f.billingMs / size;
        if (firstPerService == 0) firstPerService = perService;
        if (f.failed) std::printf("services_billing_failed_%s_%d: 1 flag\n", engine, size);
        std::printf("services_billing_%s_%d: %.3f s\n", engine, size, f.billingMs / 1000.0);
        std::printf("services_plain_inserts_%s_%d: %.3f s\n", engine, size, f.plainMs / 1000.0);
        std::printf("services_billing_vs_inserts_%s_%d: %.2f x\n", engine, size, f.billingMs / f.plainMs);
        // perService is in milliseconds, so 0.5 prints as 500.0 us.
        std::printf("services_per_service_%s_%d: %.1f us\n", engine, size, perService * 1000.0);
        std::printf("services_per_service_vs_first_size_%s_%d: %.2f x\n", engine, size, perService / firstPerService);
        std::printf("services_round_trips_%s_%d: %lld round trips\n", engine, size, f.roundTrips);
        // Each client gets one document's worth of services, so size / kServicesEach stands for
        // the number of documents.
        std::printf("services_round_trips_per_document_%s_%d: %.1f round trips\n", engine, size,
                    double(f.roundTrips) / (size / kServicesEach));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Created before any measurement and destroyed when main returns, so the host is registered
    // during every billing run.
    const BenchHost programHost;
    QString serverFolder;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&number);
        // A number of at least ten is a size; anything else, smaller numbers included, is taken as
        // the server folder, and the last such argument wins.
        if (number && n >= kServicesEach)
            sizes.push_back(n);
        else
            serverFolder = QString::fromLocal8Bit(argv[i]);
    }
    if (sizes.empty()) sizes = {1000, 10000};
    // Declared outside the sizes' loop so that the folder outlives every SQLite connection; it is
    // removed with its files when main ends.
    QTemporaryDir dir;
    measureSizes("sqlite", sizes, [&](int size) {
        db::ConnectionSettings settings;
        settings.engine = db::Engine::SQLite;
        settings.path = dir.filePath(QStringLiteral("services_%1.db").arg(size));
        settings.createIfMissing = true;
        return create(settings);
    });
    if (serverFolder.isEmpty()) return 0;
    // Kept outside the lambda because the returned connection works on this database after the
    // lambda has ended.
    std::unique_ptr<bench::PostgresBenchDatabase> database;
    measureSizes("postgres", sizes, [&](int size) -> std::unique_ptr<db::Connection> {
        // The connection of the previous size is already closed here, as it belongs to one pass of
        // the loop in measureSizes. The old database object can therefore go before the next one
        // is made.
        database.reset();
        const QString name = QStringLiteral("velmarp_services_bench_%1").arg(size);
        database = std::make_unique<bench::PostgresBenchDatabase>(serverFolder, name);
        // Without settings the null result makes measureSizes print the skipped line and stop.
        if (!database->settings()) return nullptr;
        return create(*database->settings());
    });
    return 0;
}
