#pragma once
// Reading a stored document for the editor: its header by type, fiscal year,
// series and number, its rows as the grid shows them (cell texts in the
// grid's formats, with the service each row billed), its attached files and
// its latest e-invoice export. Each is one read-only query; errors are thrown.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/Value.h"
#include "db/Recordset.h"
#include "db/RowView.h"
#include "editor/DocGridColumns.h"
#include "engine/EditorEngine.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

// The header of the document; an empty recordset when there is none.
db::Recordset ReadDocumentHeader(db::Connection& connection, const QString& tipoDoc, int esercizio,
                                 const QString& serieDoc, long long numDoc);

struct StoredRow {
    std::vector<QString> cells;  // one per grid column, in grid order
    int state = 0;
    bool unconditionalDiscount = false;  // scInc1 or scInc2 not 0
    long long idServizio = 0;            // the service this row billed, 0 when none
    long long numRiga = 0;
    EditorRow amounts;                   // the row as the row engine keeps it
};

// A stored MovimentiMagazzino row as the row engine keeps it.
EditorRow StoredEditorRow(const db::RowView& row);

// The rows of registration (esercizio, numero) in NumRiga order, each cell
// formatted for its column (amounts in `currencyFormat`, a zero amount empty).
std::vector<StoredRow> ReadDocumentRows(db::Connection& connection, const std::vector<DocGridColumn>& columns,
                                        int esercizio, long long numero, const QString& currencyFormat);

// The text of one stored value in a column's format.
QString FormatStoredCell(const DocGridColumn& column, const Value& value, const QString& currencyFormat);

struct XmlExportMark {
    QString fileName;  // the exported file's name, without its folder
    QDateTime when;
    bool outdated = false;  // the document was changed after the file was written
};
// The latest export of the e-invoice of the document now at (esercizio, numero).
std::optional<XmlExportMark> LatestXmlExport(db::Connection& connection, int esercizio, long long numero);
// "XML generato: <file>  (dd/mm/yyyy hh:mm)", or, for a document changed since,
// "XML da generare di nuovo, documento modificato dopo il file <file>  (dd/mm/yyyy hh:mm)".
QString XmlExportCaption(const XmlExportMark& mark);

// Whether the document of header `headerId` is the invoice of a collection
// (a paid instalment links to it, Lng1): made when a pro-forma note was
// collected, its contribution is the note's, shared out.
bool IsCollectionInvoice(db::Connection& connection, long long headerId);

// The attached files of a header ID, in their stored order: {title, path} each.
QList<QStringList> ReadAttachments(db::Connection& connection, long long headerId);

}  // namespace velmarp::documents
