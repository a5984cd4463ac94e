#include "ProgramHost.h"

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

bool KeyDenied(const QString& key) {
    const QStringList rights = Host().KeyRights(key);
    return !rights.isEmpty() && rights.first().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

void SetProgramHost(ProgramHost* host) { installed = host; }

ProgramHost& Host() { return installed ? *installed : defaultHost(); }

}  // namespace velmarp::host
