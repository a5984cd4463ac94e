#include "PrecheckData.h"

#include <QSet>

#include "CompanyEinvoiceData.h"
#include "db/Connection.h"
#include "db/Recordset.h"

namespace velmarp {

namespace {

// An article kind of the lines: 2 the welfare-fund contribution.
constexpr int kContributionLine = 2;

// Rows that carry an amount (or the contribution), the VAT summary rows and
// their rates: every code the export writes with its nature, and the
// withholding codes at rate zero of those rows. A code with a rate whose
// withholding rounds to nothing on the document (a few cents of a fee) is
// not one of them: the file then declares no withholding, neither on its
// lines nor in its data, which the exchange system accepts. The lines are
// read once, for whether there are any and for their codes.
void readLinesAndVatUses(db::Connection& c, int64_t id, int esercizio, int64_t numero, PrecheckDocumento& d) {
    QSet<QString> seen;
    auto add = [&](const QString& code, const Decimal8& rate) {
        const QString key = code.toUpper() + QLatin1Char('|') + QString::fromStdString(rate.toString());
        if (seen.contains(key)) return;
        seen.insert(key);
        d.IvaUsi.push_back({code, rate, rate.isZero() ? NaturaIVA(c, code) : QString()});
    };
    db::Recordset rows = c.query(
        QStringLiteral("SELECT CodIVA, Aliquota, TotImp, TipoZaru, CodRit, AliqRit FROM MovimentiMagazzino WHERE Esercizio = ? "
                       "AND Numero = ? ORDER BY NumRiga"),
        {Value(esercizio), Value(numero)});
    d.HaRighe = !rows.isEmpty();
    for (; !rows.eof(); rows.moveNext()) {
        const bool contribution = !rows.value(QStringLiteral("TipoZaru")).isNull() &&
                                  rows.integer(QStringLiteral("TipoZaru")) == kContributionLine;
        const bool amount = !rows.value(QStringLiteral("TotImp")).isNull() && !rows.money(QStringLiteral("TotImp")).isZero();
        if (!amount && !contribution) continue;
        add(rows.text(QStringLiteral("CodIVA")), rows.decimal(QStringLiteral("Aliquota")));
        const QString codRit = rows.text(QStringLiteral("CodRit"));
        const bool rateZero = rows.value(QStringLiteral("AliqRit")).isNull() ||
                              rows.decimal(QStringLiteral("AliqRit")).isZero();
        if (!codRit.isEmpty() && rateZero && !d.CodiciRitenuta.contains(codRit)) d.CodiciRitenuta << codRit;
    }
    db::Recordset summary = c.query(
        QStringLiteral("SELECT Codice, Sng1 FROM MovMagExt WHERE IDRec = ? AND Tipo = 'IVA' ORDER BY Codice"),
        {Value(id)});
    for (; !summary.eof(); summary.moveNext())
        add(summary.text(QStringLiteral("Codice")), summary.decimal(QStringLiteral("Sng1")));
}

// The document of the header the condition picks, with its lines.
std::optional<PrecheckDocumento> readDocumento(db::Connection& c, const QString& condition,
                                               const std::vector<Value>& params) {
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT t.ID, t.Esercizio, t.Numero, t.DataDoc, t.c_TotRit, d.Categoria, k.cmclcodcli, "
                       "k.cmclcodnaz, k.cmclcfiscale, k.cmclpiva, k.CodUfficioPA, k.cmclpersfis, k.PEC, k.cmclcap "
                       "FROM (MovMagTestata t INNER JOIN TipiDoc d ON t.TipoDoc = d.Codice) "
                       "LEFT JOIN TbClient k ON t.Contropartita = k.cmclcodcli WHERE ") +
            condition,
        params);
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
    d.cmclcap = rs.text(QStringLiteral("cmclcap"));
    d.HaRitenuta = !rs.money(QStringLiteral("c_TotRit")).isZero();
    readLinesAndVatUses(c, rs.integer(QStringLiteral("ID")), static_cast<int>(rs.integer(QStringLiteral("Esercizio"))),
                        rs.integer(QStringLiteral("Numero")), d);
    return d;
}

}  // namespace

PrecheckAzienda ReadPrecheckAzienda(db::Connection& c) {
    PrecheckAzienda a;
    const db::Recordset rs = c.query(QStringLiteral(
        "SELECT CodNaz, CF, PIVA, NumREA, PrvREA, Email, RegimeFiscale, Cap FROM _sp_Azienda"));
    if (rs.isEmpty()) return a;
    a.CodNaz = rs.text(QStringLiteral("CodNaz"));
    a.CF = rs.text(QStringLiteral("CF"));
    a.PIVA = rs.text(QStringLiteral("PIVA"));
    a.NumREA = rs.text(QStringLiteral("NumREA"));
    a.PrvREA = rs.text(QStringLiteral("PrvREA"));
    a.Email = rs.text(QStringLiteral("Email"));
    a.RegimeFiscale = rs.text(QStringLiteral("RegimeFiscale"));
    a.Cap = rs.text(QStringLiteral("Cap"));
    return a;
}

std::optional<PrecheckDocumento> ReadPrecheckDocumento(db::Connection& c, int64_t id) {
    return readDocumento(c, QStringLiteral("t.ID = ?"), {Value(id)});
}

std::optional<PrecheckDocumento> ReadPrecheckDocumento(db::Connection& c, int esercizio, int64_t numero) {
    return readDocumento(c, QStringLiteral("t.Esercizio = ? AND t.Numero = ?"), {Value(esercizio), Value(numero)});
}

QString Doc2XMLCheck(db::Connection& company, int64_t id) {
    return Doc2XMLCheck(ReadPrecheckAzienda(company), [&] { return ReadPrecheckDocumento(company, id); });
}

}  // namespace velmarp
