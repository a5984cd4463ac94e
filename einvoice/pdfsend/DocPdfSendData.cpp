/*
 * Reads from the company database what the batch mailing lists: one query joins each document to
 * its year, client and mail log, and a small one gives a type's description. Rows are collected
 * first and then moved into a grid whose columns follow DocPdfColumn, so the select list, the row
 * filling and that enum must change together.
 */
#include "pdfsend/DocPdfSendData.h"

#include "db/Connection.h"
#include "db/Recordset.h"
#include "db/TypedValue.h"
#include "parties/PartyJoin.h"

namespace velmarp {

ValueGrid ReadDocPdfDocuments(db::Connection& c, const QString& tipoDoc, bool includeSent, int esercizio) {
    const db::Dialect& d = c.dialect();
    const registries::PartyJoin party(QStringLiteral("h.TipoControparte"), QStringLiteral("h.Contropartita"));
    // The log's type test stands in the ON clause: in WHERE it would drop the documents without a
    // log row, which the left join is there to keep.
    QString sql = QStringLiteral("SELECT h.Esercizio, h.Numero, h.ID, h.TipoDoc, e.esczanno AS Anno, h.SerieDoc, h.NumDoc, "
                                 "h.DataDoc, h.Stato, h.Contropartita AS CodAnag, %1 AS RagSoc, %2 AS EMail, l.InviatoIl, "
                                 "l.InviatoDa, l.InviatoA, l.%3 AS Utente "
                                 "FROM MovMagTestata h INNER JOIN TbEsercizi e ON h.Esercizio = e.escznum%4 "
                                 "LEFT JOIN Doc_MailLOG l ON l.IDRec = h.ID AND l.Tipo = 'MAIL' WHERE h.TipoDoc = ? AND ")
                      .arg(party.column(QStringLiteral("ragione sociale")), party.column(QStringLiteral("EMail")),
                           d.identifier(QStringLiteral("User")), party.joins()) +
                  party.found();
    std::vector<Value> params{Value(tipoDoc)};
    // Question marks are filled by position, so the year's condition and its parameter are added
    // together, after the type's.
    if (esercizio != 0) {
        sql += QStringLiteral(" AND h.Esercizio = ?");
        params.push_back(Value(esercizio));
    }
    // A document without a log row has null here, which is how an unsent one is recognised.
    if (!includeSent) sql += QStringLiteral(" AND l.InviatoIl IS NULL");
    sql += QStringLiteral(" ORDER BY e.esczanno, h.SerieDoc, h.NumDoc, h.Esercizio, h.Numero");
    std::vector<std::vector<Value>> rows;
    c.forEachRow(sql, params, [&](const db::RowView& r) {
        std::vector<Value> row(PdfColumnCount);
        row[PdfSelected] = Value(false);
        row[PdfStatus] = Value(0);
        row[PdfEsercizio] = Value(db::IntegerOf(r.value(0)));
        row[PdfNumero] = Value(db::IntegerOf(r.value(1)));
        row[PdfId] = Value(db::IntegerOf(r.value(2)));
        row[PdfTipoDoc] = Value(db::TextOf(r.value(3)));
        row[PdfAnno] = Value(db::IntegerOf(r.value(4)));
        row[PdfSerie] = Value(db::TextOf(r.value(5)));
        row[PdfNumDoc] = Value(db::IntegerOf(r.value(6)));
        row[PdfDataDoc] = r.value(7);
        row[PdfStato] = Value(db::IntegerOf(r.value(8)));
        row[PdfCodAnag] = Value(db::TextOf(r.value(9)));
        row[PdfRagSoc] = Value(db::TextOf(r.value(10)));
        row[PdfEmail] = Value(db::TextOf(r.value(11)));
        const Value sent = r.value(12);
        // Kept as text to suit the list's text column; null becomes an empty string.
        row[PdfInviatoIl] = sent.isNull() ? Value(QString())
                                          : Value(sent.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        row[PdfInviatoDa] = Value(db::TextOf(r.value(13)));
        row[PdfInviatoA] = Value(db::TextOf(r.value(14)));
        row[PdfUser] = Value(db::TextOf(r.value(15)));
        rows.push_back(std::move(row));
        return true;
    });
    // The grid takes its size when built, hence the rows gathered beforehand.
    ValueGrid grid(PdfColumnCount, int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int col = 0; col < PdfColumnCount; ++col) grid.at(col, r) = std::move(rows[size_t(r)][size_t(col)]);
    return grid;
}

QString DocTypeDescription(db::Connection& c, const QString& tipoDoc) {
    // An empty result can also mean a known type with a blank description; the form's
    // validateField queries the code again to tell the two apart.
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT Descrizione FROM TipiDoc WHERE Codice = ?"), {Value(tipoDoc)});
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("Descrizione"));
}

}  // namespace velmarp
