#include "PrecheckData.h"

#include <QSet>

#include "CompanyEinvoiceData.h"
#include "db/Connection.h"
#include "db/Recordset.h"

namespace velmarp {

namespace {

// Rows that carry an amount (or the contribution), the VAT summary rows and
// their rates: every code the export writes with its nature.
void readVatUses(db::Connection& c, int64_t id, int esercizio, int64_t numero, PrecheckDocumento& d) {
    QSet<QString> seen;
    auto add = [&](const QString& code, const Decimal8& rate) {
        const QString key = code.toUpper() + QLatin1Char('|') + QString::fromStdString(rate.toString());
        if (seen.contains(key)) return;
        seen.insert(key);
        d.IvaUsi.push_back({code, rate, rate.isZero() ? NaturaIVA(c, code) : QString()});
    };
    db::Recordset rows = c.query(
        QStringLiteral("SELECT CodIVA, Aliquota FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? "
                       "AND (TotImp <> 0 OR TipoZaru = 2) ORDER BY NumRiga"),
        {Value(esercizio), Value(numero)});
    for (; !rows.eof(); rows.moveNext()) add(rows.text(QStringLiteral("CodIVA")), rows.decimal(QStringLiteral("Aliquota")));
    db::Recordset summary = c.query(
        QStringLiteral("SELECT Codice, Sng1 FROM MovMagExt WHERE IDRec = ? AND Tipo = 'IVA' ORDER BY Codice"),
        {Value(id)});
    for (; !summary.eof(); summary.moveNext())
        add(summary.text(QStringLiteral("Codice")), summary.decimal(QStringLiteral("Sng1")));
}

}  // namespace

PrecheckAzienda ReadPrecheckAzienda(db::Connection& c) {
    PrecheckAzienda a;
    const db::Recordset rs = c.query(QStringLiteral(
        "SELECT CodNaz, CF, PIVA, NumREA, PrvREA, Email, RegimeFiscale FROM _sp_Azienda"));
    if (rs.isEmpty()) return a;
    a.CodNaz = rs.text(QStringLiteral("CodNaz"));
    a.CF = rs.text(QStringLiteral("CF"));
    a.PIVA = rs.text(QStringLiteral("PIVA"));
    a.NumREA = rs.text(QStringLiteral("NumREA"));
    a.PrvREA = rs.text(QStringLiteral("PrvREA"));
    a.Email = rs.text(QStringLiteral("Email"));
    a.RegimeFiscale = rs.text(QStringLiteral("RegimeFiscale"));
    return a;
}

std::optional<PrecheckDocumento> ReadPrecheckDocumento(db::Connection& c, int64_t id) {
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT t.Esercizio, t.Numero, t.DataDoc, d.Categoria, k.cmclcodcli, k.cmclcodnaz, "
                       "k.cmclcfiscale, k.cmclpiva, k.CodUfficioPA, k.cmclpersfis, k.PEC "
                       "FROM (MovMagTestata t INNER JOIN TipiDoc d ON t.TipoDoc = d.Codice) "
                       "LEFT JOIN TbClient k ON t.Contropartita = k.cmclcodcli WHERE t.ID = ?"),
        {Value(id)});
    if (rs.isEmpty()) return std::nullopt;
    PrecheckDocumento d;
    d.Categoria = rs.text(QStringLiteral("Categoria"));
    d.DataDoc = rs.dateTime(QStringLiteral("DataDoc")).date();
    d.ClienteTrovato = !rs.value(QStringLiteral("cmclcodcli")).isNull();
    d.cmclcodcli = rs.text(QStringLiteral("cmclcodcli"));
    d.cmclcodnaz = rs.text(QStringLiteral("cmclcodnaz"));
    d.cmclcfiscale = rs.text(QStringLiteral("cmclcfiscale"));
    d.cmclpiva = rs.text(QStringLiteral("cmclpiva"));
    d.CodUfficioPA = rs.text(QStringLiteral("CodUfficioPA"));
    d.cmclpersfis = rs.boolean(QStringLiteral("cmclpersfis"));
    d.PEC = rs.text(QStringLiteral("PEC"));
    const int esercizio = static_cast<int>(rs.integer(QStringLiteral("Esercizio")));
    const int64_t numero = rs.integer(QStringLiteral("Numero"));
    d.HaRighe = !c.query(QStringLiteral("SELECT NumRiga FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? "
                                        "ORDER BY NumRiga"),
                         {Value(esercizio), Value(numero)})
                     .isEmpty();
    readVatUses(c, id, esercizio, numero, d);
    return d;
}

QString Doc2XMLCheck(db::Connection& company, int64_t id) {
    return Doc2XMLCheck(ReadPrecheckAzienda(company), [&] { return ReadPrecheckDocumento(company, id); });
}

}  // namespace velmarp
