#pragma once
// The services rendered to a party that the editor can import as rows: the
// chosen ones read back (only those still billable, whatever the picker
// answered), the cells of each row and the company's contribution article.

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

struct BillableService {
    long long id = 0;
    QDate data;
    QString codArt, des, um, codIva;
    Decimal8 qta, prezzo, aliquota;
    int tipoZaru = 0;
};

// The chosen services in the order chosen, leaving out those not of this
// party, billed (state 10 or more) or suspended; a service without VAT code takes its
// catalogue article's sales code with that code's rate.
std::vector<BillableService> ChosenServices(db::Connection& c, const QString& partyType, const QString& partyCode,
                                            const std::vector<long long>& ids);


// How the document takes the services' prices (which are net of VAT).
struct ImportedPrices {
    bool vatInclusive = false;  // the document's prices include VAT: the service's VAT is added
};

// The row cells of a service by grid column key, the quantity in the
// quantity format and the price as the document takes it.
std::vector<std::pair<QString, QString>> ServiceRowCells(const BillableService& s, const ImportedPrices& prices);

}  // namespace velmarp::documents
