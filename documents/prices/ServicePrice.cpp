/*
 * Prices a service by reading its standard price first, as the fallback, and then looking for a
 * row in the client's list that overrides it. One list is consulted at most, chosen by clientList.
 */
#include "prices/ServicePrice.h"

#include "core/Clock.h"
#include "db/Connection.h"
#include "prices/PriceListRows.h"

namespace velmarp::documents {

namespace {

QString clientList(db::Connection& c, const QString& codCli) {
    db::Recordset r = c.query(QStringLiteral("SELECT cmclcolist, cmcllistinoadhoc FROM TbClient WHERE cmclcodcli = ?"),
                              {Value(codCli)});
    if (r.isEmpty()) return {};
    // The flag takes precedence over cmclcolist: a client with its own list never falls back to
    // the general one, even when its own list lacks the service.
    if (r.boolean(QStringLiteral("cmcllistinoadhoc"))) return ClientPriceListCode(codCli);
    return r.text(QStringLiteral("cmclcolist"));
}

}  // namespace

Decimal8 GetPrezzoServizio(const DocumentContext& context, const QString& codArt, const QString& codCli,
                           const QDate& date) {
    db::Connection& c = context.connection;
    const QDate day = date.isValid() ? date : Today();
    db::Recordset article = c.query(QStringLiteral("SELECT PrezzoStd FROM Articoli WHERE CodArt = ?"), {Value(codArt)});
    // An unknown item has a standard price of 0, but a list row can still give it a price.
    const Decimal8 standard = article.isEmpty() ? Decimal8() : article.decimal(QStringLiteral("PrezzoStd"));
    const QString list = clientList(c, codCli);
    if (list.isEmpty()) return standard;
    const auto row = PriceListRowAt(c, list, codArt, day, UndatedRows::Count);
    return row && !row->Prezzo.isZero() ? row->Prezzo : standard;
}

}  // namespace velmarp::documents
