#pragma once
// What the batch e-mailing of documents reads: the documents of a type with
// their client's address and last send, the type's reports, and the texts of
// one message.

#include <QDateTime>
#include <QString>
#include <vector>

#include "text/Grid2D.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// The list's columns, in the order of the rows ReadDocPdfDocuments gives.
enum DocPdfColumn {
    PdfSelected, PdfStatus, PdfEsercizio, PdfNumero, PdfId, PdfTipoDoc, PdfAnno, PdfSerie, PdfNumDoc, PdfDataDoc,
    PdfStato, PdfCodAnag, PdfRagSoc, PdfEmail, PdfInviatoIl, PdfInviatoDa, PdfInviatoA, PdfUser, PdfColumnCount
};

// The documents of type `tipoDoc` of fiscal year `esercizio` (of every year
// when 0) whose client has a main row, by calendar year, series and number:
// tick and status 0, then the columns above. Without `includeSent` only
// those never sent by e-mail.
ValueGrid ReadDocPdfDocuments(db::Connection& company, const QString& tipoDoc, bool includeSent, int esercizio);


// The type's description; empty for an unknown type.
QString DocTypeDescription(db::Connection& company, const QString& tipoDoc);

}  // namespace velmarp
