// The client card over 100,000 clients: showing one client (ShowData) and
// emptying the card with its proposed code (Clear), each against reading that
// client's row, on SQLite and (when a server folder is given) on PostgreSQL.
//
// Usage: registries_bench [PostgreSQL server folder written by scripts/pg-test-server.sh]

#include <QApplication>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "ProgramHost.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "db/schema/DatabaseCreation.h"
#include "forms/ControlValue.h"
#include "windows/frmAnagCli.h"

using namespace velmarp;

namespace {

constexpr int ClientCount = 100000;
constexpr int Repeats = 50;

class BenchHost : public host::ProgramHost {
public:
    explicit BenchHost(db::Connection& company) : company_(company) { Context().MaskCli = QStringLiteral("000000"); }
    db::Connection* CompanyConnection() override { return &company_; }

private:
    db::Connection& company_;
};

QString Code(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

void Fill(db::Connection& c) {
    db::CreateDatabase(c, schema::CompanyCatalogue());
    c.setCatalogue(&schema::CompanyCatalogue());
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, Lng1) VALUES ('NA', 'IT', 'Italia', 11)")
                  .arg(c.dialect().identifier(QStringLiteral("Desc"))));
    db::Transaction t = c.transaction();
    constexpr int Batch = 500;
    QString sql = QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclindirizzo, cmclcitta, cmclcodnaz, "
                                 "Stato) VALUES ");
    for (int i = 0; i < Batch; ++i) sql += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, 'IT', 0)");
    for (int first = 1; first <= ClientCount; first += Batch) {
        std::vector<Value> params;
        for (int n = first; n < first + Batch; ++n) {
            params.push_back(Value(Code(n)));
            params.push_back(Value(QStringLiteral("Cliente %1").arg((n * 7919) % 100003)));
            params.push_back(Value(QStringLiteral("Via Roma, %1").arg(n % 200)));
            params.push_back(Value(QStringLiteral("Città %1").arg(n % 97)));
        }
        c.execute(sql, params);
    }
    t.commit();
}

void Measure(db::Connection& c, const QString& engine) {
    Fill(c);
    BenchHost host(c);
    host::SetProgramHost(&host);
    db::SetLookupConnection(&c);
    const QString code = Code(ClientCount / 2);

    const double read = bench::MillisOf([&] {
        for (int i = 0; i < Repeats; ++i)
            c.query(QStringLiteral("SELECT * FROM TbClient WHERE cmclcodcli = ?"), {Value(code)});
    }) / Repeats;
    bench::Print(QStringLiteral("client_row_read_%1").arg(engine), read, "ms");

    {
        registries::frmAnagCli card(c);
        card.Init();
        const double show = bench::MillisOf([&] {
            for (int i = 0; i < Repeats; ++i) {
                forms::SetControlText(card.keyControl(), code);
                card.ShowData();
            }
        }) / Repeats;
        bench::Print(QStringLiteral("client_showdata_%1").arg(engine), show, "ms");
        bench::Print(QStringLiteral("client_showdata_vs_row_read_%1").arg(engine), show / read, "ratio");
        const double clear = bench::MillisOf([&] {
            for (int i = 0; i < Repeats; ++i) card.Clear();
        }) / Repeats;
        bench::Print(QStringLiteral("client_clear_with_proposal_%1").arg(engine), clear, "ms");
        bench::Print(QStringLiteral("client_clear_vs_row_read_%1").arg(engine), clear / read, "ratio");
        card.close();
    }
    db::SetLookupConnection(nullptr);
    host::SetProgramHost(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("registries_bench"), Measure);
}
