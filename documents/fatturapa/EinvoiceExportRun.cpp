/*
 * Reads and stores the company's e-invoice output folder as one row of AziendaCFG, and reads from
 * a document's header the year, number and label the export works with. The functions keep no
 * state between calls; each works on the connection it is given.
 */
#include "fatturapa/EinvoiceExportRun.h"

#include "db/Connection.h"
#include "db/Recordset.h"

namespace velmarp::documents {

namespace {

const QString kParameter = QStringLiteral("FTELFolderOUTTmp");

}  // namespace

QString ReadEinvoiceOutputFolder(db::Connection& c) {
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT Valore FROM AziendaCFG WHERE Parametro = ?"), {Value(kParameter)});
    // A missing parameter and one stored with an empty value give the same answer.
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("Valore"));
}

void StoreEinvoiceOutputFolder(db::Connection& c, const QString& folder) {
    // Looks for the row itself rather than its value, so a parameter stored empty is updated and
    // not inserted a second time.
    const bool exists =
        !c.query(QStringLiteral("SELECT Parametro FROM AziendaCFG WHERE Parametro = ?"), {Value(kParameter)}).isEmpty();
    if (exists)
        c.execute(QStringLiteral("UPDATE AziendaCFG SET Valore = ? WHERE Parametro = ?"), {Value(folder), Value(kParameter)});
    else
        c.execute(QStringLiteral("INSERT INTO AziendaCFG (Parametro, Tipo, Valore) VALUES (?, 'FTEL', ?)"),
                  {Value(kParameter), Value(folder)});
}

std::optional<ExportedDocument> ReadExportedDocument(db::Connection& c, long long id) {
    // The left join keeps a document whose type is not in TipiDoc; an inner join would report it
    // as not existing.
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT h.Esercizio, h.Numero, h.NumDoc, h.SerieDoc, t.Descrizione FROM MovMagTestata h "
                       "LEFT JOIN TipiDoc t ON t.Codice = h.TipoDoc WHERE h.ID = ?"),
        {Value(id)});
    if (rs.isEmpty()) return std::nullopt;
    ExportedDocument d;
    d.esercizio = static_cast<int>(rs.integer(QStringLiteral("Esercizio")));
    d.numero = rs.integer(QStringLiteral("Numero"));
    d.label = rs.text(QStringLiteral("Descrizione")) + QLatin1Char(' ') +
              QString::number(rs.integer(QStringLiteral("NumDoc")));
    const QString serie = rs.text(QStringLiteral("SerieDoc"));
    if (!serie.isEmpty()) d.label += QLatin1Char('/') + serie;
    return d;
}

}  // namespace velmarp::documents
