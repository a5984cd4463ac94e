#pragma once
// The print windows' command keys and the print context they read.

#include <QString>

namespace velmarp {

class Dispatcher;
class Session;
class frmMain;

// Installs the provider of the print context from the session.
void InstallPrintContext(Session& session);
void RegisterPrintCommands(Dispatcher& dispatcher, frmMain& window);

// The document print window (opened, or brought forward) set to print the
// documents of one type and series from one number to another one by one.
bool PresetDocumentPrint(frmMain& window, const QString& type, const QString& series, long long from, long long to);

}  // namespace velmarp
