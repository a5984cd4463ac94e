// A client's code changed in a company of 100,000 documents, 10,000 of them
// the client's, against bare updates of the same document rows in the same
// run, on SQLite and (when a server folder is given) on PostgreSQL.
//
// Usage: codechange_bench [PostgreSQL server folder written by scripts/pg-test-server.sh]

#include <QCoreApplication>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "codechange/ClientCodeChange.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "db/schema/DatabaseCreation.h"

using namespace velmarp;

namespace {

constexpr int DocumentCount = 100000;
constexpr int ClientCount = 10;  // each client has a tenth of the documents

QString Code(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

void Fill(db::Connection& c) {
    db::CreateDatabase(c, schema::CompanyCatalogue());
    c.setCatalogue(&schema::CompanyCatalogue());
    db::Transaction t = c.transaction();
    for (int n = 1; n <= ClientCount; ++n)
        c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, Stato) VALUES (?, ?, 0)"),
                  {Value(Code(n)), Value(QStringLiteral("Cliente %1").arg(n))});
    constexpr int Batch = 500;
    QString sql = QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoControparte, Contropartita, CodDest, "
                                 "NrDest) VALUES ");
    for (int i = 0; i < Batch; ++i) sql += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(1, ?, 'C', ?, ?, 0)");
    for (int first = 1; first <= DocumentCount; first += Batch) {
        std::vector<Value> params;
        for (int n = first; n < first + Batch; ++n) {
            const QString client = Code(n % ClientCount + 1);
            params.push_back(Value(n));
            params.push_back(Value(client));
            params.push_back(Value(client));
        }
        c.execute(sql, params);
    }
    t.commit();
}

void Measure(db::Connection& c, const QString& engine) {
    Fill(c);
    const QString client = Code(1), renamed = QStringLiteral("C000001");
    QString report;
    const double change = bench::MillisOf([&] {
        registries::CambiaCodiceCliente(c, {client, renamed, false}, {"bench", "bench", "1101"}, report);
    });
    // The same document rows back to the old code with two bare updates.
    const double bare = bench::MillisOf([&] {
        db::Transaction t = c.transaction();
        c.execute(QStringLiteral("UPDATE MovMagTestata SET Contropartita = ? WHERE Contropartita = ? AND "
                                 "TipoControparte = 'C'"),
                  {Value(client), Value(renamed)});
        c.execute(QStringLiteral("UPDATE MovMagTestata SET CodDest = ? WHERE CodDest = ? AND TipoControparte = 'C'"),
                  {Value(client), Value(renamed)});
        t.commit();
    });
    bench::Print(QStringLiteral("client_code_change_%1").arg(engine), change / 1000.0, "s");
    bench::Print(QStringLiteral("document_bare_updates_%1").arg(engine), bare / 1000.0, "s");
    bench::Print(QStringLiteral("client_code_change_vs_bare_updates_%1").arg(engine), change / bare, "ratio");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("codechange_bench"), Measure);
}
