#pragma once
// Price-list headers and the price of an item in a list with its quantity
// breaks; the general list assigned to a client.

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

struct QuantityBreak {
    Decimal8 quantity;  // applies up to this quantity
    Decimal8 percent;
};

// A TabLis row.
struct PriceListHeader {
    QString Codice, Descrizione, CodVal;
    Decimal8 Cambio;
    QDateTime ValidoDal, ValidoAl;  // invalid when empty
    QuantityBreak breaks[3];        // sc1qta/sc1pct .. sc3qta/sc3pct
    bool flgContratto = false;
};

// GetListino: the header, none when the list does not exist. Errors reach the caller.
std::optional<PriceListHeader> GetListino(const DocumentContext& context, const QString& codLis);

// GetPrezzoListino: −1 when the list does not exist (outputs unchanged); 0
// otherwise. With a row of the item (the first in row order) `unitPrice`
// takes its price and, for a quantity other than 0, `listDiscount` the
// percentage of the first break whose quantity is not below it (unchanged
// when none is). Read failures are shown under "Velmar - Metodo
// GetPrezzoListino" and answer the error number.
int GetPrezzoListino(const DocumentContext& context, const QString& codLis, const QString& codArt, Decimal8 quantity,
                     Decimal8& unitPrice, Decimal8& listDiscount);

// GetListinoCliente: sets `codLis` to the client's general list
// (cmclcolist), unchanged when the client does not exist; 0, or the number of
// the error shown under "Velmar - Metodo GetListinoCliente".
int GetListinoCliente(const DocumentContext& context, const QString& codCli, QString& codLis);

}  // namespace velmarp::documents
