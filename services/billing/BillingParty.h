#pragma once
// What a billing run takes from the party of a document: for a client its
// terms (payment, bank, agent, zone, price list, currency), its name, its
// default VAT code and rate, its withholding exemption and its two discounts;
// for a supplier its name, default VAT code and rate, payment, bank, price
// list and currency.

#include <QString>
#include <optional>

#include "core/FixedDecimal.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::services {

struct BillingParty {
    QString name;
    QString vatCode;
    Decimal8 vatRate;
    bool noWithholding = false;
    Decimal8 discount1, discount2;
    QString codPag, codBanca, codAgente, codZona, codLis, codVal;
};

// A client ("C") from TbClient or a supplier ("F") from TbFornitori, nullopt
// when it is not there; any other party type gets empty terms, rate and
// discounts 0 and no exemption.
std::optional<BillingParty> ReadBillingParty(db::Connection& connection, const QString& tipo, const QString& codice);

// The number of the party's default destination (TipoDest 'P', the lowest
// number when several are marked); 0 when it has none.
long long DefaultDestination(db::Connection& connection, const QString& tipo, const QString& codice);

}  // namespace velmarp::services
