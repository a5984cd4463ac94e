/*
 * Fetches one Listini row for a list and item, either the one valid on a day or the first by
 * IDRec. Both look-ups only compose SQL and leave the reading to firstRow, which keeps a single
 * row, so their ORDER BY alone decides which row wins.
 */
#include "prices/PriceListRows.h"

#include "db/Connection.h"

namespace velmarp::documents {

namespace {

// The statement must select Prezzo, sc1, sc2 and IDRec, the columns read here by name.
std::optional<PriceListRow> firstRow(db::Connection& connection, const QString& sql, const std::vector<Value>& params) {
    db::Recordset r = connection.query(connection.dialect().limit(sql, 1), params);
    if (r.isEmpty()) return std::nullopt;
    return PriceListRow{r.decimal(QStringLiteral("Prezzo")), r.decimal(QStringLiteral("sc1")),
                        r.decimal(QStringLiteral("sc2")), r.integer(QStringLiteral("IDRec"))};
}

}  // namespace

std::optional<PriceListRow> PriceListRowAt(db::Connection& connection, const QString& codLis, const QString& codArt,
                                           const QDate& date, UndatedRows undated) {
    const db::Dialect& d = connection.dialect();
    const QString dated = QStringLiteral("dt1 < ?");
    // Both forms hold exactly one placeholder, so the same three parameters fit in either case.
    const QString validity = undated == UndatedRows::Count ? QStringLiteral("(dt1 IS NULL OR %1)").arg(dated) : dated;
    // With rows starting on 1 January and 1 March, a look-up for 10 March binds 11 March and takes
    // the March row. Rows with the same dt1 are settled by the lower IDRec.
    const QString sql = QStringLiteral("SELECT IDRec, Prezzo, sc1, sc2 FROM Listini WHERE CodLis = ? AND CodArt = ? AND %1 "
                                       "ORDER BY %2, IDRec")
                            .arg(validity, d.orderTerm(QStringLiteral("dt1"), true, true));
    return firstRow(connection, sql, {Value(codLis), Value(codArt), Value(date.addDays(1))});
}

std::optional<PriceListRow> FirstPriceListRow(db::Connection& connection, const QString& codLis,
                                              const QString& codArt) {
    return firstRow(connection,
                    QStringLiteral("SELECT IDRec, Prezzo, sc1, sc2 FROM Listini WHERE CodLis = ? AND CodArt = ? ORDER BY IDRec"),
                    {Value(codLis), Value(codArt)});
}

QString ClientPriceListCode(const QString& codCli) { return QStringLiteral("C.") + codCli; }

}  // namespace velmarp::documents
