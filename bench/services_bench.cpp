// A billing run of 10,000 services for 1,000 clients into fee documents
// (rows, C.P.A. row, totals, VAT summary, services marked billed), against
// plain inserts of the same headers and rows in the same run. SQLite always;
// PostgreSQL too when the private server's folder is given.
// Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "Catalogues.h"
#include "billing/ServicesBilling.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/PostgresConnection.h"
#include "db/schema/DatabaseCreation.h"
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
    c.execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('22', 'Iva 22%', ?)",
              {Value(Decimal8::fromInt(22))});
    c.execute("INSERT INTO Tabelle (Cat, Cod, sng1) VALUES ('RI', 'RA', ?)", {Value(Decimal8::fromInt(20))});
    c.execute("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, PctRicalcolo, CodIVAVen) "
              "VALUES ('CPA', 'Contributo integrativo', 2, ?, '22')",
              {Value(Decimal8::fromInt(4))});
    c.execute("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, str10c) "
              "VALUES ('@SERV@', 'DX', '1', 'NOTA', 'VEN', '')");
    for (int n = 1; n <= kClients; ++n)
        c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcoivdf, cmclcocopa) VALUES (?, ?, '22', 'RD')",
                  {Value(clientCode(n)), Value(QStringLiteral("Cliente %1").arg(n))});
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

double millisOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The same number of headers and rows, inserted as they are and committed in
// one transaction (in another fiscal year, out of the billing run's way).
double plainInserts(db::Connection& c) {
    return millisOf([&] {
        db::Transaction t = c.transaction();
        for (int n = 1; n <= kClients; ++n) {
            c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, DataReg, "
                      "TipoControparte, Contropartita, CodVal, Cambio, Imponibile, Imposta, Totale) "
                      "VALUES (2, ?, 'NOTA', ?, ?, ?, 'C', ?, 'EUR', ?, ?, ?, ?)",
                      {Value(n), Value(n), Value(QDate(2026, 12, 31)), Value(QDate(2026, 12, 31)), Value(clientCode(n)),
                       Value(Decimal8::fromInt(1)), Value(Money::fromInt(1000)), Value(Money::fromInt(220)),
                       Value(Money::fromInt(1220))});
            for (int r = 1; r <= kServicesEach + 1; ++r)
                c.execute("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Articolo, Descrizione, "
                          "Quantita, Costounitario, CodIVA, Aliquota, TotImp, TotIVA, TotRiga) "
                          "VALUES (2, ?, ?, 'NOTA', '', 'Consulenza', ?, ?, '22', ?, ?, ?, ?)",
                          {Value(n), Value(r), Value(Decimal8::fromInt(1)), Value(Decimal8::fromInt(100)),
                           Value(Decimal8::fromInt(22)), Value(Money::fromInt(100)), Value(Money::fromInt(22)),
                           Value(Money::fromInt(122))});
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
    services::BillingCollaborators quiet;
    quiet.progress = [](int, const QString&, double) {};
    const double plain = plainInserts(c);
    services::BillingOutcome outcome;
    const double billing = millisOf([&] { outcome = services::BillServices(context, run, quiet); });
    if (outcome.result != services::BillingDone || int(outcome.buffer.size()) != kClients + 1)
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
    QFile f(serverFolder + "/connection");
    if (!f.open(QIODevice::ReadOnly)) {
        std::printf("services_postgres_skipped: 1 flag\n");
        return;
    }
    db::ConnectionSettings s;
    s.engine = db::Engine::PostgreSQL;
    QString templ;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString l = QString::fromUtf8(line);
        if (l.startsWith("host=")) s.host = l.mid(5);
        if (l.startsWith("port=")) s.port = l.mid(5).toInt();
        if (l.startsWith("user=")) s.user = l.mid(5);
        if (l.startsWith("template=")) templ = l.mid(9);
    }
    db::ConnectionSettings admin = s;
    admin.database = "postgres";
    db::DropPostgresDatabase(admin, "velmarp_services_bench");
    db::CreatePostgresDatabase(admin, "velmarp_services_bench", templ);
    s.database = "velmarp_services_bench";
    {
        auto c = create(s);
        measure("postgres", *c);
    }
    db::DropPostgresDatabase(admin, "velmarp_services_bench");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
