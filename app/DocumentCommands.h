#pragma once
// The document editor's command key "documenti\<type>[\year\series\number]" and the send
// recorded by hand "vendite\docinviato\<fiscal year>\<registration number>".

namespace velmarp {

class Dispatcher;
class frmMain;

void RegisterDocumentCommands(Dispatcher& dispatcher, frmMain& window);

}  // namespace velmarp
