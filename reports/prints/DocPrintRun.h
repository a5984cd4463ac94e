#pragma once
// What "&Conferma" of the document print window does: every selected
// document printed with one of its type's layouts (print type 0), or a list
// of the selection (1 to 5) filled for the workstation and printed with its
// template; options above 900 go to the extension that added them.

#include <QString>

#include "prints/DocSelection.h"
#include "prints/PrintContext.h"

class QObject;

namespace velmarp::reports {

// Print type 0: the documents of the selection, each with the layout file
// `layout` (a file name: the reports folder's copy, else the shipped one;
// empty: the type has none). All
// previews show in the one preview window. False when nothing was printed.
bool PrintSelectedDocuments(const PrintContext& context, const DocSelection& selection, const QString& layout);

// A list print; `userTitle` replaces the list's title when not empty,
// `typeDescription` names the document type in the selection text. `window`
// is handed to the extension hook. False when nothing was printed.
bool PrintDocumentList(const PrintContext& context, int printType, const DocSelection& selection,
                       const QString& userTitle, const QString& typeDescription, QObject* window);

}  // namespace velmarp::reports
