// A billing run of 10,000 services for 1,000 clients into fee documents
// (rows, C.P.A. row, totals, VAT summary, notes, stock ledger, due dates on
// one- and two-instalment terms, services marked billed), against
// plain inserts of every row it wrote, in the same run. SQLite always;
// PostgreSQL too when the private server's folder is given.
// Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "billing/ServicesBilling.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"
#include "SubsystemWiring.h"
#include "seeds/PaymentSeeds.h"
#include "seeds/ShippedDocumentTypes.h"

using namespace velmarp;

namespace {

constexpr int kClients = 1000;
constexpr int kServicesEach = 10;

QString clientCode(int n) { return QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')); }

std::vector<long long> fill(db::Connection& c) {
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
    for (int n = 1; n <= kClients; ++n)
        c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcoivdf, cmclcocopa) VALUES (?, ?, '22', ?)",
                  {Value(clientCode(n)), Value(QStringLiteral("Cliente %1").arg(n)),
                   Value(n % 2 == 0 ? QStringLiteral("RD") : QStringLiteral("BO3060"))});
    std::vector<long long> ids;
    for (int n = 1; n <= kClients; ++n)
        for (int s = 0; s < kServicesEach; ++s) {
            const db::Recordset r = c.query(
                "INSERT INTO Servizi (Tipo, Codice, Data, Des, UM, Qta, Prz, CodIVA, Aliquota, TipoZaru, Stato) "
                "VALUES ('C', ?, ?, 'Consulenza', 'NR', ?, ?, '22', ?, ?, 0)" +
                    c.dialect().returning({"ID"}),
                {Value(clientCode(n)), Value(QDate(2026, 1 + s, 1 + n % 28)), Value(Decimal8::fromInt(1 + s % 3)),
                 Value(Decimal8::fromInt(50 + 10 * s)), Value(Decimal8::fromInt(22)), Value(s % 4 == 3 ? 1 : 0)});
            ids.push_back(r.integer("ID"));
        }
    t.commit();
    return ids;
}

// The rows one table holds for the run's fiscal year, every column but the
// automatic identifier, read before the clock starts.
struct TableRows {
    QString table;
    QStringList columns;
    std::vector<std::vector<Value>> rows;
};

TableRows readRows(db::Connection& c, const QString& table, const QString& condition) {
    TableRows t{table, {}, {}};
    const db::TableDef* def = c.catalogue()->table(table);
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
    const QString year = QStringLiteral("Esercizio = 1");
    std::vector<TableRows> tables{
        readRows(c, "MovMagTestata", year), readRows(c, "MovimentiMagazzino", year),
        readRows(c, "MovMagExt", "IDRec IN (SELECT ID FROM MovMagTestata WHERE Esercizio = 1)"),
        readRows(c, "Scadenze", year), readRows(c, "ScadRighe", year)};
    for (TableRows& t : tables) {
        const int yearColumn = int(t.columns.indexOf("Esercizio"));
        const int recordColumn = t.table == "MovMagExt" ? int(t.columns.indexOf("IDRec")) : -1;
        for (std::vector<Value>& row : t.rows) {
            if (yearColumn >= 0) row[size_t(yearColumn)] = Value(2);
            if (recordColumn >= 0) row[size_t(recordColumn)] = Value(row[size_t(recordColumn)].toInt() + 10000000);
        }
    }
    return bench::MillisOf([&] {
        db::Transaction t = c.transaction();
        for (const TableRows& table : tables) {
            db::TableInserter inserter(c, table.table, table.columns);
            for (const std::vector<Value>& row : table.rows) inserter.insert(row);
        }
        t.commit();
    });
}

void measure(const char* engine, db::Connection& c) {
    const std::vector<long long> ids = fill(c);
    services::ServicesContext context{documents::DocumentContext{c, "bench", "PC1", "EUR", 1}, "PC1"};
    services::ParametriGenerazione run;
    run.procedure = "1";
    run.servicesRun = -1;
    run.generationDate = LocalDateTime(QDate(2026, 12, 31));
    run.ids = ids;
    services::BillingCollaborators quiet = services::StandardBillingCollaborators();
    quiet.progress = [](int, const QString&, double) {};
    services::BillingOutcome outcome;
    const double billing = bench::MillisOf([&] { outcome = services::BillServices(context, run, quiet); });
    const double plain = plainInserts(c);
    if (outcome.result != services::BillingDone || int(outcome.buffer.size()) != kClients + 1 ||
        !outcome.notices.isEmpty())
        std::printf("services_billing_failed_%s: %d result\n", engine, outcome.result);
    std::printf("services_billing_%s: %.3f s\n", engine, billing / 1000.0);
    std::printf("services_plain_inserts_%s: %.3f s\n", engine, plain / 1000.0);
    std::printf("services_billing_vs_inserts_%s: %.2f x\n", engine, billing / plain);
}

std::unique_ptr<db::Connection> create(const db::ConnectionSettings& settings) {
    auto c = db::OpenConnection(settings);
    c->setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(*c, schema::CompanyCatalogue());
    return c;
}

void runPostgres(const QString& serverFolder) {
    const bench::PostgresBenchDatabase database(serverFolder, "velmarp_services_bench");
    if (!database.settings()) {
        std::printf("services_postgres_skipped: 1 flag\n");
        return;
    }
    auto c = create(*database.settings());
    measure("postgres", *c);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ConnectSubsystems();
    QTemporaryDir dir;
    db::ConnectionSettings settings;
    settings.engine = db::Engine::SQLite;
    settings.path = dir.filePath("services.db");
    settings.createIfMissing = true;
    {
        auto c = create(settings);
        measure("sqlite", *c);
    }
    if (argc > 1) runPostgres(QString::fromLocal8Bit(argv[1]));
    return 0;
}
