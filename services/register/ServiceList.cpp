/*
 * Reads a party's services in two queries that share one FROM and WHERE text and one parameter
 * list, so the count and the rows obey the same conditions. The count sizes the vector; the second
 * query then fills it row by row and adds up the amounts as they are worked out.
 */
#include "register/ServiceList.h"

#include "db/Connection.h"
#include "db/TypedValue.h"
#include "register/PeriodFilter.h"

namespace velmarp::services {

Money ServiceAmount(Decimal8 qta, Decimal8 prz) { return multiply<Money::places>(qta, prz, Rounding::HalfUp); }

ServiceList LoadServiceList(db::Connection& c, const ServiceListFilter& filter) {
    QString from = QStringLiteral(" FROM Servizi WHERE Tipo = ? AND Codice = ?");
    // The values stand in the order of the question marks in the text. AppendPeriod is handed
    // both, so a date condition and its value grow together.
    std::vector<Value> params{Value(filter.party.type), Value(filter.party.code)};
    AppendPeriod(from, params, QStringLiteral("Data"), filter.from, filter.to);
    if (filter.excludeBilled) from += QStringLiteral(" AND Stato < 10");
    ServiceList list;
    // The rows are many: the list takes its room once, before they come.
    c.forEachRow(QStringLiteral("SELECT COUNT(*)") + from, params, [&](const db::RowView& r) {
        list.rows.reserve(size_t(db::IntegerOf(r.value(0))));
        return false;
    });
    const QString sql = QStringLiteral(
                            "SELECT ID, Data, CodArt, Des, Riferimento, UM, Qta, Prz, CodIVA, Stato, Sospeso, "
                            "RicorrenzaNumero, Note, TipoZaru") +
                        from + QStringLiteral(" ORDER BY Data, ID");
    c.forEachRow(sql, params, [&](const db::RowView& r) {
        ServiceListRow& row = list.rows.emplace_back();
        row.id = db::IntegerOf(r.value(0));
        row.data = db::DateTimeOf(r.value(1));
        row.codArt = db::TextOf(r.value(2));
        row.des = db::TextOf(r.value(3));
        row.riferimento = db::TextOf(r.value(4));
        row.um = db::TextOf(r.value(5));
        row.qta = db::DecimalOf(r.value(6));
        row.prz = db::DecimalOf(r.value(7));
        row.codIva = db::TextOf(r.value(8));
        row.stato = int(db::IntegerOf(r.value(9)));
        row.sospeso = r.value(10).toBool();
        row.ricorrente = db::IntegerOf(r.value(11)) != 0;
        row.note = db::TextOf(r.value(12));
        row.tipoZaru = int(db::IntegerOf(r.value(13)));
        row.totImp = ServiceAmount(row.qta, row.prz);
        // Adds amounts already rounded to money, so the total equals the sum of the figures on the
        // rows; rounding once at the end could differ from it.
        list.total += row.totImp;
        return true;
    });
    return list;
}

}  // namespace velmarp::services
