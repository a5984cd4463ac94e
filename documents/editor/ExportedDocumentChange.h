#pragma once
// A change saved to a document whose e-invoice was written: the file no
// longer matches the document. Before the save the user is told which file,
// that a file already sent cannot be replaced (a credit note is needed) and
// that one still waiting will be set aside; once the change is saved, the
// files still waiting in the work folder go into its "Sostituiti" folder, so
// that none is sent by mistake, and the audit log marks the document as to be
// exported again (the editor's XML mark says so).

#include <QString>

#include "records/DocumentContext.h"

namespace velmarp::documents {

// The question before saving a change to the document at (esercizio,
// numero); empty when no e-invoice was written for it.
QString ChangeExportQuestion(db::Connection& company, const QString& workFolder, int esercizio, long long numero);

// After the change is saved: the files still waiting in `workFolder` moved
// aside, each move and the change in the audit log. A file that cannot be
// moved is shown and stays where it is.
void SetAsideOutdatedExports(const DocumentContext& context, const QString& workFolder, int esercizio,
                             long long numero, long long headerId);

// Moves `waiting`, files of the document at (esercizio, numero, header
// `headerId`) that no longer match it, aside, each move in the audit log
// saying why (`reason`, "modificato" or "eliminato"); a file that cannot be
// moved is shown under `title` and stays where it is. The paths they now have.
QStringList SetWaitingExportsAside(const DocumentContext& context, const QStringList& waiting, int esercizio,
                                   long long numero, long long headerId, const QString& reason, const QString& title);

}  // namespace velmarp::documents
