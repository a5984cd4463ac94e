/*
 * Raises the prices in the clients' own lists by a percentage, from the grid of clients down to
 * the write. The two parsers turn typed text into figures for a PriceListUpdate, the counts feed
 * the question, and UpdatePriceLists then stores the new prices. Counting and writing share
 * forEachSelectedRow, so both follow one selection. Each call reads the table anew, however, so
 * rows added after the count are raised as well.
 */
#include "catalogue/PriceListUpdate.h"

#include <vector>

#include "catalogue/PriceMath.h"
#include "core/Clock.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"

namespace velmarp::registries {

namespace {

struct PriceRow {
    long long idRec;
    Decimal8 price;
};

// The rows of the ticked clients' own lists (of the one service, when given), in IDRec order.
void forEachSelectedRow(db::Connection& c, const PriceListUpdate& update,
                        const std::function<void(const PriceRow&)>& onRow) {
    QString sql = QStringLiteral("SELECT IDRec, Prezzo FROM Listini WHERE CodLis = ?");
    // This condition and the second parameter below depend on the same test; changing only one
    // would leave placeholders and parameters out of step.
    if (!update.service.trimmed().isEmpty()) sql += QStringLiteral(" AND CodArt = ?");
    sql += QStringLiteral(" ORDER BY IDRec");
    for (const QString& client : update.clients) {
        std::vector<Value> params{Value(QStringLiteral("C.") + client)};
        if (!update.service.trimmed().isEmpty()) params.push_back(Value(update.service.trimmed().toUpper()));
        c.forEachRow(sql, params, [&](const db::RowView& r) {
            // A blank price is taken as 0, so its row is still counted, and an update writes 0
            // into it.
            onRow({r.value(0).toInt(), r.value(1).isBlank() ? Decimal8() : r.value(1).toDecimal()});
            return true;
        });
    }
}

}  // namespace

db::Recordset OpenPriceListClients(db::Connection& company) {
    const db::Dialect& d = company.dialect();
    // The list code is built in SQL as it is stored, "C." before the client code, so that the
    // grouped rows can be joined on it.
    const QString list = d.concat({QStringLiteral("'C.'"), QStringLiteral("c.cmclcodcli")});
    const QString type = d.concat({QStringLiteral("c.CodTipo"), QStringLiteral("' - '"), QStringLiteral("t.") + d.identifier(QStringLiteral("Desc"))});
    // Each list's rows counted once, then joined to its client: a count per
    // client would search the rows for a name made up of its code.
    return company.query(
        QStringLiteral("SELECT c.cmclcodcli AS codcli, c.cmclragsoc AS ragsoc, CASE WHEN c.CodTipo IS NULL OR "
                       "c.CodTipo = '' THEN '' ELSE %2 END AS tipologia, c.cmcllistinoadhoc, "
                       "COALESCE(l.voci, 0) AS vocilistino, l.ultimo AS lastupdate "
                       "FROM (TbClient c LEFT JOIN qry_TabTC t ON t.Cod = c.CodTipo) "
                       "LEFT JOIN (SELECT CodLis, COUNT(*) AS voci, MAX(%3) AS ultimo FROM Listini GROUP BY CodLis) l "
                       "ON l.CodLis = %1 WHERE c.Stato = 0 ORDER BY c.cmclcodcli")
            .arg(list, type, d.identifier(QStringLiteral("Time"))));
}

std::optional<Decimal8> ParseUpdatePercent(const QString& text) {
    const QString t = text.trimmed();
    const std::optional<Decimal8> p = t.isEmpty() ? Decimal8() : ReadNumberEntry(t);
    // -100 itself passes and brings each price to 0, since the factor becomes 100 - 100; anything
    // lower would turn prices negative. An empty field has already become 0 and passes too.
    if (!p || *p < Decimal8::fromInt(-100)) return std::nullopt;
    return p;
}

std::optional<int> ParseUpdateDecimals(const QString& text) {
    const QString t = text.trimmed();
    // Empty text means no decimals, not the default of 2 in PriceListUpdate. Text such as "2,5"
    // fails toInt below and is refused.
    if (t.isEmpty()) return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 0 || n > 8) return std::nullopt;
    return n;
}

long long CountPriceListRows(db::Connection& company, const PriceListUpdate& update) {
    long long count = 0;
    forEachSelectedRow(company, update, [&](const PriceRow&) { ++count; });
    return count;
}

PriceListChanges CountPriceListChanges(db::Connection& company, const PriceListUpdate& update) {
    // The copy keeps the service filter while its clients are replaced one at a time, which shows
    // which lists really hold rows. Three clients with 5, 0 and 7 rows give 2 lists and 12 rows.
    PriceListUpdate one = update;
    PriceListChanges changes;
    for (const QString& client : update.clients) {
        one.clients = QStringList{client};
        const long long rows = CountPriceListRows(company, one);
        changes.rows += rows;
        if (rows > 0) ++changes.lists;
    }
    return changes;
}

QString PriceListUpdateQuestion(Decimal8 percent, long long lists, long long rows) {
    // The sign is carried by the verb and the figure is shown without it: -5 reads "Diminuire del
    // 5,00 %", while 0 reads as a raise. The lone % after %2 has no digit behind it, so arg()
    // leaves it as text.
    return QStringLiteral("%1 del %2 % i prezzi di %3 %4?\n(E' consigliato eseguire un backup dell'archivio prima "
                          "dell'aggiornamento definitivo)\n\nVoci di listino da aggiornare: %5")
        .arg(percent.isNegative() ? QStringLiteral("Diminuire") : QStringLiteral("Aumentare"),
             FormatAsText(Value(percent.abs()), kUpdatePercentFormat), QString::number(lists),
             lists == 1 ? QStringLiteral("listino") : QStringLiteral("listini"), QString::number(rows));
}

std::optional<long long> UpdatePriceLists(db::Connection& company, const PriceListUpdate& update,
                                          const QString& userName) {
    long long count = 0;
    const bool done = db::RunOperation(company, QStringLiteral("Salvataggio dati"), [&] {
        count = 0;
        // One time for the whole run, so all its rows carry the same stamp.
        const QDateTime stamp = Now();
        std::vector<PriceRow> rows;
        // All rows are read before the first write, so each new price is worked out from the price
        // as it stood before the run.
        forEachSelectedRow(company, update, [&](const PriceRow& row) { rows.push_back(row); });
        const db::Dialect& d = company.dialect();
        // One statement text for every row: prepared once, sent in batches on a server.
        const QString sql = QStringLiteral("UPDATE Listini SET Prezzo = ?, %1 = ?, %2 = ? WHERE IDRec = ?")
                                .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")));
        const Value user(userName.left(20));
        for (const PriceRow& row : rows) {
            company.executeDeferred(
                sql, {Value(RaisedPrice(row.price, update.percent, update.decimals)), user, Value(stamp), Value(row.idRec)});
            ++count;
        }
    });
    if (!done) return std::nullopt;
    return count;
}

}  // namespace velmarp::registries
