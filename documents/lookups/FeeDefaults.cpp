/*
 * Fills the caller's fee defaults from a single row of Ditta, read in one query.
 */
#include "lookups/FeeDefaults.h"

#include "db/Connection.h"

namespace velmarp::documents {

void RecuperoDefaultParcella(const DocumentContext& context, FeeDefaults& defaults) {
    // When Ditta holds several rows, the ordering settles which one the limit keeps: the one with
    // the lowest DtCodice_Ditta.
    db::Recordset r = context.connection.query(context.connection.dialect().limit(
        QStringLiteral("SELECT dftZaruUM, dftZaruCodIvaOn, dftZaruCodIvaSp, dftZaruRitOn FROM Ditta "
                       "ORDER BY DtCodice_Ditta"),
        1));
    if (r.isEmpty()) return;
    defaults.unit = r.text(QStringLiteral("dftZaruUM"));
    defaults.feeVatCode = r.text(QStringLiteral("dftZaruCodIvaOn"));
    defaults.expenseVatCode = r.text(QStringLiteral("dftZaruCodIvaSp"));
    defaults.feeWithholding = r.text(QStringLiteral("dftZaruRitOn"));
}

}  // namespace velmarp::documents
