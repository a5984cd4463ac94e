// The price-list update over 100,000 own-list rows of 1,000 clients (every
// price raised by 5 % and rounded, in one transaction) against one plain
// UPDATE of the same rows' User and Time, on SQLite and (when a server folder
// is given) on PostgreSQL. The target on SQLite: at most 5 times the plain
// UPDATE.
//
// Usage: pricelist_bench [PostgreSQL server folder written by scripts/pg-test-server.sh]

#include <QCoreApplication>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "catalogue/PriceListUpdate.h"
#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"

using namespace velmarp;

namespace {

constexpr int ClientCount = 1000;
constexpr int RowsPerClient = 100;

QString Code(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

QStringList Fill(db::Connection& c) {
    db::CreateDatabase(c, schema::CompanyCatalogue());
    c.setCatalogue(&schema::CompanyCatalogue());
    QStringList clients;
    db::Transaction t = c.transaction();
    QString sql = QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo) VALUES ");
    for (int i = 0; i < RowsPerClient; ++i) sql += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?)");
    for (int n = 1; n <= ClientCount; ++n) {
        clients << Code(n);
        std::vector<Value> params;
        for (int s = 0; s < RowsPerClient; ++s) {
            params.push_back(Value(QStringLiteral("C.") + Code(n)));
            params.push_back(Value(QStringLiteral("S%1").arg(s, 4, 10, QLatin1Char('0'))));
            params.push_back(Value(Decimal8::fromUnits(int64_t(1000 + (n * 37 + s * 11) % 90000) * 1000000)));
        }
        c.execute(sql, params);
    }
    t.commit();
    return clients;
}

void Measure(db::Connection& c, const QString& engine) {
    const QStringList clients = Fill(c);
    const db::Dialect& d = c.dialect();
    const double plain = bench::MillisOf([&] {
        db::Transaction t = c.transaction();
        c.execute(QStringLiteral("UPDATE Listini SET %1 = ?, %2 = ? WHERE CodLis LIKE 'C.%'")
                      .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time"))),
                  {Value(QStringLiteral("Bench")), Value(QDateTime(QDate(2026, 1, 1), QTime(8, 0)))});
        t.commit();
    }) / 1000.0;
    registries::PriceListUpdate update{clients, *Decimal8::parse("5"), 2, {}};
    std::optional<long long> rows;
    const double raise = bench::MillisOf([&] { rows = registries::UpdatePriceLists(c, update, QStringLiteral("Bench")); }) /
                         1000.0;
    if (!rows || *rows != ClientCount * RowsPerClient) std::fprintf(stderr, "update failed\n");
    bench::Print(QStringLiteral("pricelist_plain_update_%1").arg(engine), plain, "s");
    bench::Print(QStringLiteral("pricelist_update_%1").arg(engine), raise, "s");
    bench::Print(QStringLiteral("pricelist_update_ratio_%1").arg(engine), plain > 0 ? raise / plain : 0, "x");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("pricelist_bench"), Measure);
}
