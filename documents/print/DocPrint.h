#pragma once
// Printing a stored document: its header, rows and instalments copied into
// the workstation's work tables, the extension hooks before and after, and the
// layout run by the open company's report object to the printer, the preview,
// a PDF file or an e-mail (whose send lands in the send log).

#include <QDateTime>
#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

// Prints the document (fiscal year, registration number) with the layout at
// `reportName` (full path) to a report destination (reports::ReportDestination). For the printer, preview and grid `spoolName`
// receives the session printer's device name; for PDF and e-mail it is the
// file to produce. Answers the report call's result (0: output done) or the
// number of the error that ended the print (shown under "Stampa documento").
long DocPrint(int esercizio, long long numReg, const QString& reportName, short prtDest, short copies,
              QString& spoolName);

// Replaces the document's 'MAIL' row of the send log with this send (the
// recipient cut to 255 characters); nothing when the document does not
// exist. Throws DbError.
void DocMailLog(db::Connection& connection, const QString& user, int esercizio, long long numReg,
                const QString& sender, const QString& recipient, const QDateTime& when);

}  // namespace velmarp::documents
