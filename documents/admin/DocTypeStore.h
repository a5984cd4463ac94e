#pragma once
// What the document types editor reads and writes besides the TipiDoc row's
// own columns: the allowed causals, the report list and the e-mail texts
// (TipiDocExt rows 'REPORT' and 'DOC' '1'), and the deletion of a type with
// its numbering and extension rows.

#include <QString>
#include <QStringList>
#include <vector>

#include "records/DocumentContext.h"
#include "types/DocumentType.h"

namespace velmarp::documents {

// The codes of a stored causal list, skipping empty parts ("|A|B|": A, B).
QStringList ParseCausalList(const QString& stored);
// The stored form: each code followed by "|" ("A|B|").
QString JoinCausalList(const QStringList& codes);

// The type's own report rows (see reports::ReadTypeReports).
using reports::ReadTypeReports;
// Replaces the type's report rows by these, numbered 1, 2 ... in order,
// titles cut to 50 characters and files to 255. Inside the caller's transaction.
void WriteTypeReports(const DocumentContext& context, const QString& codice, const std::vector<TypeReport>& reports);

struct TypeMailTexts {
    QString subject, body;
};
TypeMailTexts ReadTypeMailTexts(db::Connection& connection, const QString& codice);
// Writes the subject and body into the type's 'DOC' '1' row, adding it when
// missing; its other columns keep their values. Inside the caller's transaction.
void WriteTypeMailTexts(const DocumentContext& context, const QString& codice, const TypeMailTexts& texts);

// True when a document of any year has the type, or another type names it
// for its numbering, its reports or the document it turns into.
bool DocumentTypeInUse(db::Connection& connection, const QString& codice);

// Deletes a type after the two questions, refusing one in use ("Il tipo
// documento '…' è utilizzato da documenti o da altri tipi documento:
// impossibile eliminarlo."): its row, its numbering of every year (old and
// new style) and its extension rows, in one transaction. True when deleted.
bool DeleteDocumentType(const DocumentContext& context, const QString& codice, const QString& descrizione);

}  // namespace velmarp::documents
