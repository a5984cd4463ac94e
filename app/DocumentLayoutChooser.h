#pragma once
// The chooser of document layouts the document types editor offers under
// "Scegli tra i modelli disponibili...": for now a plain list of the shipped
// layouts ("doc.*.rpt"), without preview.

#include <QString>

class QWidget;

namespace velmarp {

// The file name chosen, empty when none was.
QString ChooseShippedDocumentLayout(const QString& category, QWidget* owner);

}  // namespace velmarp
