/*
 * Reads e-invoice settings and VAT natures from the company database. Each call queries anew and
 * keeps nothing, so a changed setting shows at the next call.
 */
#include "CompanyEinvoiceData.h"

#include "db/Connection.h"
#include "db/Recordset.h"

namespace velmarp {

QString GetAziendaCfg(db::Connection& connection, const QString& parametro) {
    const db::Recordset rs =
        connection.query(QStringLiteral("SELECT Valore FROM AziendaCFG WHERE Parametro = ?"), {Value(parametro)});
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("Valore"));
}

// Runs one query for each folder. A parameter that is not set stays empty without an error, so
// callers must expect empty folders.
FtelFolderParams ReadFtelFolderParams(db::Connection& connection) {
    FtelFolderParams params;
    params.FTELFolderOUT = GetAziendaCfg(connection, QStringLiteral("FTELFolderOUT"));
    params.FTELFolderOUTTmp = GetAziendaCfg(connection, QStringLiteral("FTELFolderOUTTmp"));
    params.FTELFolderIN = GetAziendaCfg(connection, QStringLiteral("FTELFolderIN"));
    params.FTELFolderRIC = GetAziendaCfg(connection, QStringLiteral("FTELFolderRIC"));
    return params;
}

VatCodeNature ReadVatCodeNature(db::Connection& connection, const QString& codIva) {
    VatCodeNature nature;
    // A blank code answers at once without a query, with the same unset record as an unknown one.
    if (codIva.trimmed().isEmpty()) return nature;
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT NaturaFE, NonImponibile, Esente, FuoriCampo, Articolo FROM TabIVA WHERE Codice_IVA = ?"),
        {Value(codIva)});
    if (rs.isEmpty()) return nature;
    nature.NaturaFE = rs.text(QStringLiteral("NaturaFE"));
    nature.NonImponibile = rs.boolean(QStringLiteral("NonImponibile"));
    nature.Esente = rs.boolean(QStringLiteral("Esente"));
    nature.FuoriCampo = rs.boolean(QStringLiteral("FuoriCampo"));
    nature.Articolo = static_cast<int>(rs.integer(QStringLiteral("Articolo")));
    return nature;
}

// Not a recursion: the inner call passes a VatCodeNature and so picks the overload that works out
// the nature from the flags.
QString NaturaIVA(db::Connection& connection, const QString& codIva) {
    return NaturaIVA(ReadVatCodeNature(connection, codIva));
}

}  // namespace velmarp
