#pragma once
// The e-invoice files written for a document, as the audit log keeps them: a
// "DOCFTEL" row for each file, naming its full path, with the document's
// fiscal year and registration number (RifN1, RifN2) and its header ID
// (RifN3). A registration number given back by a deletion goes to the next
// document: the rows belong to the header they name, and the rows written
// before the header was named there (RifN3 0) are named after their document
// when it is deleted, so that neither they nor their files pass to another.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace velmarp::db {
class Connection;
}


namespace velmarp::documents {

// The operation of an export row and the start of its text, the file's path following.
inline const QString kExportOperation = QStringLiteral("DOCFTEL");
inline const QString kExportLogText = QStringLiteral("Esportato in XML - file: ");
// The operation of the row of a file a later export of its document moved aside.
inline const QString kReplacedExportOperation = QStringLiteral("DOCFTELSOST");
// The operation of the row of a change saved to a document after its file was
// written: the file no longer matches it and must be generated again.
inline const QString kChangedAfterExportOperation = QStringLiteral("DOCFTELMOD");

struct DocumentExport {
    QString file;  // the path the row names, "/" as separator
    QDateTime when;
};

// The exports of the document now at (esercizio, numero), oldest first;
// none when no document is there.
std::vector<DocumentExport> DocumentExports(db::Connection& company, int esercizio, long long numero);

// The header ID of the document at (esercizio, numero); 0 when none is there.
long long DocumentHeaderId(db::Connection& company, int esercizio, long long numero);

// The files of the document's exports still waiting in the company's own
// e-invoice folders `folders` (its work folder, those it used before, the
// folder an export writes into): where the row names them, when that is one
// of them, or, for a row naming a file that is not where it says (a folder
// named on another machine, a name alone), by its name there; full paths,
// oldest first, each once. A file the row names in any other folder (another
// company's, as in a copy of its data) is never the company's to look at or
// move; without a folder there is none.
QStringList ExportFilesStillThere(db::Connection& company, const QStringList& folders, int esercizio, long long numero);

// The latest file written for the document, by name, followed by ", ancora
// nella cartella <folder>" when it still waits in `workFolder`; empty when
// none was written.
QString LatestExportNamed(db::Connection& company, const QString& workFolder, int esercizio, long long numero);

// Whether a change was saved to the document after its latest file was written.
bool ChangedSinceLatestExport(db::Connection& company, int esercizio, long long numero);

// Inside the deletion of document (esercizio, numero, header `headerId`): its
// export rows not yet named after it are, so they stay with it.
void KeepExportsWithDeletedDocument(db::Connection& company, int esercizio, long long numero, long long headerId);

}  // namespace velmarp::documents
