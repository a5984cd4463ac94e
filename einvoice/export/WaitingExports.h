#pragma once
// The earlier e-invoice files of a document still waiting to be sent: those
// its exports wrote (the "DOCFTEL" audit rows) that are still in the work
// folder. A new export moves them aside into the folder's "Sostituiti", so
// that one file of a document waits to be sent and none is deleted.

#include <QString>
#include <QStringList>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// The folder, under the work folder, that keeps the files a new export replaced.
inline const QString kReplacedExportsFolder = QStringLiteral("Sostituiti");

// The full paths, in the work folder `folder`, of the files earlier exports of
// document (esercizio, numero) wrote and that are still there, oldest first.
QStringList WaitingExportFiles(db::Connection& company, const QString& folder, int esercizio, long long numero);

// Moves `file` into the "Sostituiti" folder beside it; the path it now has.
// Throws AppError when it cannot be moved (the file stays where it was).
QString MoveExportAside(const QString& file);

}  // namespace velmarp
