#include "ProgramHost.h"

#include <QWidget>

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

bool KeyDenied(const QString& key) {
    const QStringList rights = Host().KeyRights(key);
    return !rights.isEmpty() && rights.first().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

void SetProgramHost(ProgramHost* host) { installed = host; }

ProgramHost& Host() { return installed ? *installed : defaultHost(); }

}  // namespace velmarp::host
