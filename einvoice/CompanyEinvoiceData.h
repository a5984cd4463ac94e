#pragma once
// What the e-invoice object reads from the company database: the parameter
// pairs of AziendaCFG (its folders) and the nature flags of a VAT code.

#include <QString>

#include "FtelFolders.h"
#include "text/NaturaIVA.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// `Valore` of the AziendaCFG row with that `Parametro`; empty when there is
// no such row or it holds no value.
QString GetAziendaCfg(db::Connection& connection, const QString& parametro);

// The four e-invoice folder parameters, as stored.
FtelFolderParams ReadFtelFolderParams(db::Connection& connection);

// The TabIVA row of the code as NaturaIVA reads it; nothing set for an
// unknown or empty code (so its nature is empty).
VatCodeNature ReadVatCodeNature(db::Connection& connection, const QString& codIva);

// NaturaIVA of a stored code.
QString NaturaIVA(db::Connection& connection, const QString& codIva);

}  // namespace velmarp
