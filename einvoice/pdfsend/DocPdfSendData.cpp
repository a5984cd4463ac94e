#include "pdfsend/DocPdfSendData.h"

#include "db/Connection.h"
#include "db/Recordset.h"

namespace velmarp {

ValueGrid ReadDocPdfDocuments(db::Connection& c, const QString& tipoDoc, bool includeSent) {
    const db::Dialect& d = c.dialect();
    QString sql = QStringLiteral(
                      "SELECT h.Esercizio, h.Numero, h.ID, h.TipoDoc, e.esczanno AS Anno, h.SerieDoc, h.NumDoc, "
                      "h.DataDoc, h.Stato, h.Contropartita AS CodAnag, a.%1 AS RagSoc, a.EMail, l.InviatoIl, "
                      "l.InviatoDa, l.InviatoA, l.%2 AS Utente "
                      "FROM ((MovMagTestata h INNER JOIN TbEsercizi e ON h.Esercizio = e.escznum) "
                      "INNER JOIN qry_Anagrafiche a ON a.Codice = h.Contropartita "
                      "AND a.TipoControparte = h.TipoControparte AND a.Dest = 0) "
                      "LEFT JOIN Doc_MailLOG l ON l.IDRec = h.ID AND l.Tipo = 'MAIL' WHERE h.TipoDoc = ?")
                      .arg(d.identifier(QStringLiteral("ragione sociale")), d.identifier(QStringLiteral("User")));
    if (!includeSent) sql += QStringLiteral(" AND l.InviatoIl IS NULL");
    sql += QStringLiteral(" ORDER BY e.esczanno, h.SerieDoc, h.NumDoc, h.Esercizio, h.Numero");
    db::Recordset rs = c.query(sql, {Value(tipoDoc)});
    std::vector<std::vector<Value>> rows;
    for (; !rs.eof(); rs.moveNext()) {
        std::vector<Value> row(PdfColumnCount);
        row[PdfSelected] = Value(false);
        row[PdfStatus] = Value(0);
        row[PdfEsercizio] = Value(rs.integer(QStringLiteral("Esercizio")));
        row[PdfNumero] = Value(rs.integer(QStringLiteral("Numero")));
        row[PdfId] = Value(rs.integer(QStringLiteral("ID")));
        row[PdfTipoDoc] = Value(rs.text(QStringLiteral("TipoDoc")));
        row[PdfAnno] = Value(rs.integer(QStringLiteral("Anno")));
        row[PdfSerie] = Value(rs.text(QStringLiteral("SerieDoc")));
        row[PdfNumDoc] = Value(rs.integer(QStringLiteral("NumDoc")));
        row[PdfDataDoc] = rs.value(QStringLiteral("DataDoc"));
        row[PdfStato] = Value(rs.integer(QStringLiteral("Stato")));
        row[PdfCodAnag] = Value(rs.text(QStringLiteral("CodAnag")));
        row[PdfRagSoc] = Value(rs.text(QStringLiteral("RagSoc")));
        row[PdfEmail] = Value(rs.text(QStringLiteral("EMail")));
        const Value sent = rs.value(QStringLiteral("InviatoIl"));
        row[PdfInviatoIl] = sent.isNull() ? Value(QString())
                                          : Value(sent.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        row[PdfInviatoDa] = Value(rs.text(QStringLiteral("InviatoDa")));
        row[PdfInviatoA] = Value(rs.text(QStringLiteral("InviatoA")));
        row[PdfUser] = Value(rs.text(QStringLiteral("Utente")));
        rows.push_back(std::move(row));
    }
    ValueGrid grid(PdfColumnCount, int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int col = 0; col < PdfColumnCount; ++col) grid.at(col, r) = rows[size_t(r)][size_t(col)];
    return grid;
}

QString DocTypeDescription(db::Connection& c, const QString& tipoDoc) {
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT Descrizione FROM TipiDoc WHERE Codice = ?"), {Value(tipoDoc)});
    return rs.isEmpty() ? QString() : rs.text(QStringLiteral("Descrizione"));
}

}  // namespace velmarp
