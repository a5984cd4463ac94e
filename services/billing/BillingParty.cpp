#include "billing/BillingParty.h"

#include "db/Connection.h"

namespace velmarp::services {

std::optional<BillingParty> ReadBillingParty(db::Connection& c, const QString& tipo, const QString& codice) {
    if (tipo.compare(QLatin1String("C"), Qt::CaseInsensitive) != 0) return BillingParty{};
    const db::Recordset r = c.query(
        QStringLiteral("SELECT c.cmclragsoc, c.cmclcoivdf, i.Aliquota, c.NoRitenuta, c.cmclscont1, c.cmclscont2, "
                       "c.cmclcocopa, c.cmclcobanc, c.cmclcoagent, c.CodZona, c.cmclcolist, c.cmclcoval "
                       "FROM TbClient c LEFT JOIN TabIVA i ON i.Codice_IVA = c.cmclcoivdf WHERE c.cmclcodcli = ?"),
        {Value(codice)});
    if (r.isEmpty()) return std::nullopt;
    BillingParty p;
    p.name = r.text(QStringLiteral("cmclragsoc"));
    p.vatCode = r.text(QStringLiteral("cmclcoivdf"));
    p.vatRate = r.decimal(QStringLiteral("Aliquota"));
    p.noWithholding = r.boolean(QStringLiteral("NoRitenuta"));
    p.discount1 = r.decimal(QStringLiteral("cmclscont1"));
    p.discount2 = r.decimal(QStringLiteral("cmclscont2"));
    p.codPag = r.text(QStringLiteral("cmclcocopa"));
    p.codBanca = r.text(QStringLiteral("cmclcobanc"));
    p.codAgente = r.text(QStringLiteral("cmclcoagent"));
    p.codZona = r.text(QStringLiteral("CodZona"));
    p.codLis = r.text(QStringLiteral("cmclcolist"));
    p.codVal = r.text(QStringLiteral("cmclcoval"));
    return p;
}

long long DefaultDestination(db::Connection& c, const QString& tipo, const QString& codice) {
    const db::Recordset r = c.query(
        c.dialect().limit(QStringLiteral("SELECT CodDest FROM Destinazioni WHERE TipoAnag = ? AND CodAnag = ? "
                                         "AND TipoDest = 'P' ORDER BY CodDest"),
                          1),
        {Value(tipo), Value(codice)});
    return r.isEmpty() ? 0 : r.integer(QStringLiteral("CodDest"));
}

}  // namespace velmarp::services
