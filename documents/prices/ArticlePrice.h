#pragma once
// The unit price of a service or item on a document row: the base price of
// the price kind the causal proposes, overridden by the client's own list at
// the date (kinds 1 and 7), the supplier's cost (kind 2), and last by a
// contract list.

#include <QDate>
#include <QString>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// The price kinds (TipoPrezzo, a causal's ValoreProp).
enum PriceKind : int {
    PriceNone = 0,
    PriceStandard = 1,       // Articoli.PrezzoStd; the client's own list at the date, undated rows too
    PriceStandardCost = 2,   // Articoli.CostoStd; the supplier's cost when the party is that supplier
    PriceLastSale = 3,       // the balance's UltimoPrezzo
    PriceLastCost = 4,       // the balance's UltimoCosto
    PriceAverageSale = 5,    // the balance's PrezzoMedio
    PriceAverageCost = 6,    // the balance's CostoMedio
    PriceList = 7,           // the document's list; the client's own dated rows at the date
    PriceListCost = 8,       // Articoli.CostoListino
    PriceNetCost = 9,        // Articoli.CostoNetto
    PriceVatIncluded = 10,   // Articoli.PrezzoNetto
};

struct ArticlePrice {
    Decimal8 price;
    Decimal8 discount1;  // percent
    Decimal8 discount2;  // percent

    // price × (1 − discount1/100) × (1 − discount2/100), to 8 places half up.
    Decimal8 net() const;
};

// RecuperoPrezzoArticolo. `codFor` is the supplier (empty unless the
// document's party is one), `codCli` the client, `date` the day the price
// must be valid on (invalid: no own-list look-up). Kinds 3 to 6 read the
// balance of the context's current fiscal year in `deposito`. Missing items,
// rows and balances give 0. Errors reach the caller.
ArticlePrice RecuperoPrezzoArticolo(const DocumentContext& context, const QString& codArt, const QString& deposito,
                                    const QString& codLis, int tipoPrezzo, const QString& contratto,
                                    const QString& codFor, const QString& codCli, const QDate& date);

// ArticoliGetPrezzo: the net price without supplier, client and date.
Decimal8 ArticoliGetPrezzo(const DocumentContext& context, const QString& codArt, const QString& codDep,
                           const QString& codLis, int tipoPrezzo, const QString& contratto);

}  // namespace velmarp::documents
