/*
 * Reads from the archive what a billing run needs to know about a client or supplier. The letter
 * of the party type picks the table, and column aliases give both queries the same names, so one
 * block of code fills the fields they share.
 */
#include "billing/BillingParty.h"

#include "db/Connection.h"

namespace velmarp::services {

std::optional<BillingParty> ReadBillingParty(db::Connection& c, const QString& tipo, const QString& codice) {
    const bool client = tipo.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
    // An unknown type is not an error: the caller gets a filled optional with empty terms, unlike
    // the nullopt of a code that is not found.
    if (!client && tipo.compare(QLatin1String("F"), Qt::CaseInsensitive) != 0) return BillingParty{};
    // The LEFT JOIN keeps a party whose VAT code is empty or absent from TabIVA; an inner join
    // would report that party as missing.
    const QString sql =
        client ? QStringLiteral("SELECT p.cmclragsoc AS Nome, p.cmclcoivdf AS CodIVA, i.Aliquota, p.cmclcocopa AS CodPag, "
                                "p.cmclcobanc AS CodBanca, p.cmclcolist AS CodLis, p.cmclcoval AS CodVal, p.NoRitenuta, "
                                "p.cmclscont1, p.cmclscont2, p.cmclcoagent, p.CodZona FROM TbClient p "
                                "LEFT JOIN TabIVA i ON i.Codice_IVA = p.cmclcoivdf WHERE p.cmclcodcli = ?")
               : QStringLiteral("SELECT p.cmforagsoc AS Nome, p.cmfocoivdf AS CodIVA, i.Aliquota, p.cmfococopa AS CodPag, "
                                "p.cmfocobanc AS CodBanca, p.cmfocolist AS CodLis, p.cmfocoval AS CodVal FROM TbFornitori p "
                                "LEFT JOIN TabIVA i ON i.Codice_IVA = p.cmfocoivdf WHERE p.cmfocodfor = ?");
    const db::Recordset r = c.query(sql, {Value(codice)});
    if (r.isEmpty()) return std::nullopt;
    BillingParty p;
    p.name = r.text(QStringLiteral("Nome"));
    p.vatCode = r.text(QStringLiteral("CodIVA"));
    p.vatRate = r.decimal(QStringLiteral("Aliquota"));
    p.codPag = r.text(QStringLiteral("CodPag"));
    p.codBanca = r.text(QStringLiteral("CodBanca"));
    p.codLis = r.text(QStringLiteral("CodLis"));
    p.codVal = r.text(QStringLiteral("CodVal"));
    // These columns are selected by the client query alone, so a supplier keeps the defaults of
    // the struct.
    if (client) {
        p.noWithholding = r.boolean(QStringLiteral("NoRitenuta"));
        p.discount1 = r.decimal(QStringLiteral("cmclscont1"));
        p.discount2 = r.decimal(QStringLiteral("cmclscont2"));
        p.codAgente = r.text(QStringLiteral("cmclcoagent"));
        p.codZona = r.text(QStringLiteral("CodZona"));
    }
    return p;
}

// The type goes into the query as given, without the case folding done above. With destinations 3
// and 7 both marked, the ordering and the limit of one row return 3.
long long DefaultDestination(db::Connection& c, const QString& tipo, const QString& codice) {
    const db::Recordset r = c.query(
        c.dialect().limit(QStringLiteral("SELECT CodDest FROM Destinazioni WHERE TipoAnag = ? AND CodAnag = ? "
                                         "AND TipoDest = 'P' ORDER BY CodDest"),
                          1),
        {Value(tipo), Value(codice)});
    return r.isEmpty() ? 0 : r.integer(QStringLiteral("CodDest"));
}

}  // namespace velmarp::services
