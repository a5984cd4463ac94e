#include "files/Workstation.h"

#include <QSysInfo>
#include <limits>
#include <pwd.h>
#include <unistd.h>

namespace velmarp {
namespace {

// Both are read once a process: they do not change while it runs, and the
// user's entry is looked up in the system's account files.
QString HostName() {
    static const QString name = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).toUpper();
    return name;
}

QString UserName() {
    static const QString name = [] {
        if (const passwd* entry = getpwuid(getuid())) return QString::fromLocal8Bit(entry->pw_name);
        return qEnvironmentVariable("USER");
    }();
    return name;
}

}  // namespace

QString TerminalClientName() { return QString(); }

QString JoinHostAndUser(const QString& host, const QString& user, int maxLength) {
    if (user.isEmpty()) return host.left(maxLength);
    if (host.isEmpty()) return user.left(maxLength);
    const qsizetype room = maxLength - user.size() - 1;
    if (room <= 0) return user.left(maxLength);
    return host.left(room) + QLatin1Char('-') + user;
}

QString WorkstationNameWithin(int maxLength) {
    const QString client = TerminalClientName();
    if (!client.isEmpty()) return client.left(maxLength);
    return JoinHostAndUser(HostName(), UserName(), maxLength);
}

QString WorkstationName() { return WorkstationNameWithin(std::numeric_limits<int>::max()); }

}  // namespace velmarp
