/*
 * Builds an item's price and two discounts in layers, where a later layer overwrites an earlier
 * one. The price kind selects the base: a column of Articoli, a column of SaldiMagazzino or a
 * price-list row. The supplier's cost or the client's own list may then replace the price, and a
 * contract row comes last and replaces the discounts as well. ArticoliGetPrezzo takes the same
 * path with supplier, client and date left empty, which switches off the middle layer, and returns
 * the net value.
 */
#include "prices/ArticlePrice.h"

#include "db/Connection.h"
#include "prices/PriceListRows.h"

namespace velmarp::documents {

namespace {

const Decimal8 kHundred = Decimal8::fromInt(100);

// The column name becomes part of the SQL text, since a bound parameter cannot stand for a column.
// It must therefore come from a fixed set such as the one in articleColumnOf.
Decimal8 articleColumn(db::Connection& c, const QString& codArt, const char* column) {
    db::Recordset r = c.query(QStringLiteral("SELECT %1 FROM Articoli WHERE CodArt = ?").arg(QLatin1String(column)),
                              {Value(codArt)});
    return r.isEmpty() ? Decimal8() : r.decimal(QLatin1String(column));
}

Decimal8 balanceColumn(const DocumentContext& context, const QString& deposito, const QString& codArt,
                       const char* column) {
    db::Recordset r = context.connection.query(
        QStringLiteral("SELECT %1 FROM SaldiMagazzino WHERE Esercizio = ? AND Deposito = ? AND CodArt = ?")
            .arg(QLatin1String(column)),
        {Value(context.currentFiscalYear), Value(deposito), Value(codArt)});
    return r.isEmpty() ? Decimal8() : r.decimal(QLatin1String(column));
}

// A null answer means that the kind is not kept in Articoli and sends the caller on to the next
// source.
const char* articleColumnOf(int kind) {
    switch (kind) {
    case PriceStandard: return "PrezzoStd";
    case PriceStandardCost: return "CostoStd";
    case PriceListCost: return "CostoListino";
    case PriceNetCost: return "CostoNetto";
    case PriceVatIncluded: return "PrezzoNetto";
    default: return nullptr;
    }
}

const char* balanceColumnOf(int kind) {
    switch (kind) {
    case PriceLastSale: return "UltimoPrezzo";
    case PriceLastCost: return "UltimoCosto";
    case PriceAverageSale: return "PrezzoMedio";
    case PriceAverageCost: return "CostoMedio";
    default: return nullptr;
    }
}

// Multiplies before dividing: 200 less 10 percent is 200 × 90 = 18000, then 18000 / 100 = 180.
Decimal8 lessPercent(Decimal8 value, Decimal8 percent) {
    return divide<8>(multiply<8>(value, kHundred - percent, Rounding::HalfUp), kHundred, Rounding::HalfUp);
}

}  // namespace

// The second discount works on what the first one left: 200 with 10 and 5 percent gives 180 and
// then 171, not the 170 of a single 15 percent.
Decimal8 ArticlePrice::net() const { return lessPercent(lessPercent(price, discount1), discount2); }

ArticlePrice RecuperoPrezzoArticolo(const DocumentContext& context, const QString& codArt, const QString& deposito,
                                    const QString& codLis, int tipoPrezzo, const QString& contratto,
                                    const QString& codFor, const QString& codCli, const QDate& date) {
    db::Connection& c = context.connection;
    ArticlePrice result;
    // A kind that none of the three branches knows, PriceNone included, leaves the price at 0, yet
    // a contract can still set it below.
    if (const char* column = articleColumnOf(tipoPrezzo)) {
        result.price = articleColumn(c, codArt, column);
    } else if (const char* column = balanceColumnOf(tipoPrezzo)) {
        result.price = balanceColumn(context, deposito, codArt, column);
    } else if (tipoPrezzo == PriceList) {
        if (auto row = FirstPriceListRow(c, codLis, codArt)) result = {row->Prezzo, row->sc1, row->sc2};
    }

    if (tipoPrezzo == PriceStandardCost && !codFor.isEmpty()) {
        db::Recordset r = c.query(QStringLiteral("SELECT Costo FROM qry_CodArtFor WHERE CodArt = ? AND CodFor = ?"),
                                  {Value(codArt), Value(codFor)});
        // A supplier cost of 0 counts as none, so the standard cost stays.
        if (!r.isEmpty() && !r.decimal(QStringLiteral("Costo")).isZero())
            result.price = r.decimal(QStringLiteral("Costo")).rounded(6, Rounding::HalfUp);
    }

    if ((tipoPrezzo == PriceStandard || tipoPrezzo == PriceList) && !codCli.isEmpty() && date.isValid()) {
        const UndatedRows undated = tipoPrezzo == PriceStandard ? UndatedRows::Count : UndatedRows::Ignore;
        const auto own = PriceListRowAt(c, ClientPriceListCode(codCli), codArt, date, undated);
        // Only the price is taken from the client's own row; for kind 7 the discounts read from
        // `codLis` stay in force.
        if (own && !own->Prezzo.isZero()) result.price = own->Prezzo;
    }

    if (!contratto.isEmpty()) {
        if (auto row = FirstPriceListRow(c, contratto, codArt)) {
            // A contract price of 0 keeps the price found so far, but the contract's discounts
            // replace the earlier ones even when they are 0. A list price of 50 with 10 percent,
            // under a contract row of all zeros, ends as 50 without discount.
            if (!row->Prezzo.isZero()) result.price = row->Prezzo;
            result.discount1 = row->sc1;
            result.discount2 = row->sc2;
        }
    }
    return result;
}

Decimal8 ArticoliGetPrezzo(const DocumentContext& context, const QString& codArt, const QString& codDep,
                           const QString& codLis, int tipoPrezzo, const QString& contratto) {
    return RecuperoPrezzoArticolo(context, codArt, codDep, codLis, tipoPrezzo, contratto, {}, {}, {}).net();
}

}  // namespace velmarp::documents
