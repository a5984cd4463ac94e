#pragma once
// The chooser of document layouts the document types editor offers under
// "Scegli tra i modelli disponibili...": the shipped layouts and those of the
// program folder's Resources/Layouts that suit the type's category, each
// previewed from its sample.

#include <QString>

class QWidget;

namespace velmarp {

// The file name chosen, empty when none was.
QString ChooseShippedDocumentLayout(const QString& category, QWidget* owner);

}  // namespace velmarp
