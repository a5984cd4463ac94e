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

}  // namespace velmarp::documents
