#pragma once
// The e-invoice export of a list of stored documents: the company's output
// folder (parameter FTELFolderOUTTmp of AziendaCFG), and what the export
// needs of each document.

#include <QString>
#include <optional>

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

// The stored output folder; empty when the company has none.
QString ReadEinvoiceOutputFolder(db::Connection& company);
// Stores the folder, adding the parameter (Tipo 'FTEL') when missing. Throws DbError.
void StoreEinvoiceOutputFolder(db::Connection& company, const QString& folder);

struct ExportedDocument {
    int esercizio = 0;
    long long numero = 0;
    QString label;  // "Fattura 12/A": type description, number, "/" and series when there is one
};
// The document of header `id`; nothing when there is no such header.
std::optional<ExportedDocument> ReadExportedDocument(db::Connection& company, long long id);

}  // namespace velmarp::documents
