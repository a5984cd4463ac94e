#pragma once
// The earlier e-invoice files of a document still waiting in the work folder
// (see records/DocumentExports.h): a new export, or a change saved to the
// document, moves them aside into the "Sostituiti" folder beside each, so
// that no file that no longer matches its document waits to be sent and none
// is deleted.

#include <QString>

namespace velmarp {

// The folder, beside a file moved aside, that keeps the files no longer to be sent.
inline const QString kReplacedExportsFolder = QStringLiteral("Sostituiti");

// Moves `file` into the "Sostituiti" folder beside it; the path it now has.
// Throws AppError when it cannot be moved (the file stays where it was).
QString MoveExportAside(const QString& file);

}  // namespace velmarp
