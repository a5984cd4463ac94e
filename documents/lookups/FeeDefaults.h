#pragma once
// The company's defaults for fee rows (one row of Ditta).

#include <QString>

#include "records/DocumentContext.h"

namespace velmarp::documents {

struct FeeDefaults {
    QString unit;            // dftZaruUM
    QString feeVatCode;      // dftZaruCodIvaOn
    QString expenseVatCode;  // dftZaruCodIvaSp
    QString feeWithholding;  // dftZaruRitOn
};

// RecuperoDefaultParcella: sets the four values from Ditta; leaves them as
// they were when Ditta has no row. Errors reach the caller.
void RecuperoDefaultParcella(const DocumentContext& context, FeeDefaults& defaults);

}  // namespace velmarp::documents
