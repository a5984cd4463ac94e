#pragma once
// The one interface through which a subsystem reaches what lies above it in
// the link order (lib; schema; reports; host; registries; documents;
// einvoice, services, collections; shell; app): the session (rights of a
// command key, running a command key, the fiscal-year context, code masks,
// custom print code, debug flag, status text), the open company's objects,
// extension hooks and the engines of higher or sibling subsystems.
//
// app/ implements it once and installs it at start-up; tests install their
// own. Every member has a default that answers "nothing there" (no rights
// row, no command carried out, no extension answered), so a test host
// overrides only what its test needs.

#include <QString>
#include <QStringList>
#include <QVariant>

#include "context/FiscalYearContext.h"
#include "session/AppSession.h"

class QWidget;

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {
class cReport;
}

namespace velmarp::host {

// What an extension hook answers when no component took the event.
inline constexpr int NoExtensionAnswered = -9;

class ProgramHost {
public:
    virtual ~ProgramHost() = default;

    // --- The session ---
    // Level (upper case), locked and hidden of a command key for the session
    // profile; three empty texts when the profile has no row.
    virtual QStringList KeyRights(const QString& key);
    // Carries out a command key as a menu entry would (rights checked by the
    // dispatcher); false when nothing handled it.
    virtual bool RunCommand(const QString& key);
    virtual AppSession& Session() { return session_; }
    virtual ConfigContabile& Context() { return context_; }
    // The open company's database; nullptr while none is open.
    virtual db::Connection* CompanyConnection() { return nullptr; }
    // Status bar (empty: "Pronto") and task-panel hint.
    virtual void StatusText(const QString& text) {}
    virtual void Hint(const QString& text) {}
    // Shows a data window (deleted on close) as a child of the main window;
    // with no main window it is shown on its own.
    virtual void ShowDataWindow(QWidget* form);

    // --- The open company's objects ---
    // The report object; nullptr while no company is open.
    virtual reports::cReport* ReportObject() { return nullptr; }

    // --- Extension hooks ---
    // Broadcasts the event (name and arguments) to the loaded components in
    // load order until one answers 0; NoExtensionAnswered when none did. A
    // reply, when a component gives one, lands in `reply`.
    virtual int RaiseHook(const QVariantList& event, QVariant* reply = nullptr) { return NoExtensionAnswered; }

private:
    AppSession session_;
    ConfigContabile context_;
};

// Installs the program's host (the caller keeps ownership); nullptr puts back
// the default one, which answers "nothing there" to everything.
void SetProgramHost(ProgramHost* host);
ProgramHost& Host();

}  // namespace velmarp::host
