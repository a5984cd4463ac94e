#include "RowWithholding.h"

#include <tuple>
#include <vector>

#include "core/Withholding.h"
#include "db/RowView.h"

namespace velmarp::updater {

void RecomputeRowWithholding(db::Connection& c) {
    struct Row {
        int esercizio;
        long long numero, numRiga;
        Money withholding;
    };
    std::vector<Row> changed;
    c.forEachRow(QStringLiteral("SELECT m.Esercizio, m.Numero, m.NumRiga, m.c_TotImp, m.AliqRit, w.dbl3, m.c_TotRit "
                                "FROM MovimentiMagazzino m INNER JOIN Tabelle w ON w.Cat = 'RI' AND w.Cod = m.CodRit "
                                "WHERE m.CodRit <> '' AND w.dbl3 <> 0 ORDER BY m.Esercizio, m.Numero, m.NumRiga"),
                 {}, [&](const db::RowView& r) {
                     auto decimal = [&](int i) { return r.value(i).isNull() ? Decimal8() : r.value(i).toDecimal(); };
                     auto money = [&](int i) { return r.value(i).isNull() ? Money() : r.value(i).toMoney(); };
                     const Money withholding = WithholdingOn(money(3), decimal(4), decimal(5), Money::places).amount;
                     if (withholding != money(6))
                         changed.push_back({int(r.value(0).toInt()), r.value(1).toInt(), r.value(2).toInt(), withholding});
                     return true;
                 });
    for (const Row& row : changed)
        c.execute(QStringLiteral("UPDATE MovimentiMagazzino SET c_TotRit = ? WHERE Esercizio = ? AND Numero = ? AND "
                                 "NumRiga = ?"),
                  {Value(row.withholding), Value(row.esercizio), Value(row.numero), Value(row.numRiga)});
}

}  // namespace velmarp::updater
