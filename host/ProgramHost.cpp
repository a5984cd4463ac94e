/*
 * Holds the host in use, falling back to a default one built on first use, and the base class's
 * plain answers.
 */
#include "ProgramHost.h"

#include <QWidget>

#include "KeyRights.h"

namespace velmarp::host {

namespace {

ProgramHost& defaultHost() {
    static ProgramHost host;
    return host;
}

ProgramHost* installed = nullptr;

}  // namespace

QStringList ProgramHost::KeyRights(const QString&) { return {QString(), QString(), QString()}; }

bool ProgramHost::RunCommand(const QString&) { return false; }

void ProgramHost::ShowDataWindow(QWidget* form) {
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}

// Unreadable rights and unlisted levels are denied too, since KeyLevel answers "none" for the
// former and the latter rank behind it.
bool KeyDenied(const QString& key) { return !LevelMayView(KeyLevel(key)); }

void SetProgramHost(ProgramHost* host) { installed = host; }

ProgramHost& Host() { return installed ? *installed : defaultHost(); }

}  // namespace velmarp::host
