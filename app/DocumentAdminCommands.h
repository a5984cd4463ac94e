#pragma once
// The administration of documents: the document types editor
// "vendite\tipidoc", the registration counters "magazzino\numerazione",
// "contab\numregriba" and "contab\numregass", the administration list
// "vendite\docmgr" and the renumbering of a document
// "vendite\doccambianumero\<fiscal year>\<registration number>".

namespace velmarp {

class Dispatcher;
class frmMain;

void RegisterDocumentAdminCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
