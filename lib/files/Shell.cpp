/*
 * Hands documents and addresses to the desktop, and runs programs while waiting for their end.
 * ShellOpen sorts addresses from paths and puts each file through ShellOpenRefusal before opening
 * it. ShellAndWait resolves the program to an absolute path, starts it detached and passes its
 * process id to WaitForProcess. Failures come back as result codes, not exceptions.
 */
#include "files/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <variant>

#include "files/FileError.h"

namespace velmarp {
namespace {

bool IsWebOrMailAddress(const QString& text) {
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) return true;
    return false;
}

// The executable to start, or the error number when there is none.
std::variant<QString, long> ResolveProgram(const QString& program) {
    // A name with a "/" is taken as a path; a bare name is searched in PATH, which gives an empty
    // text when nothing is found.
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return ErrFileNotFound;
    if (!info.isFile() || !info.isExecutable()) return ErrPermissionDenied;
    return info.absoluteFilePath();
}

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped at 0 because poll takes a negative time-out as "wait without limit".
    return left > 0 ? int(left) : 0;
}

// Waits for a process that is not our child (a detached program) through a
// process descriptor; on kernels without one, by polling its existence.
int WaitForProcess(pid_t pid, int timeoutSeconds) {
    const bool unlimited = timeoutSeconds < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(unlimited ? 0 : timeoutSeconds);
    const int descriptor = int(syscall(SYS_pidfd_open, pid, 0));
    // ESRCH means the process ended before the descriptor could be opened, which counts as a
    // normal end.
    if (descriptor < 0 && errno == ESRCH) return ShellWaitEnded;
    if (descriptor >= 0) {
        // A process descriptor becomes readable when its process ends, so POLLIN is the event to
        // wait for.
        pollfd entry{descriptor, POLLIN, 0};
        int ready;
        do {
            // The time left is worked out again on each pass, so signals that interrupt poll do
            // not lengthen the wait.
            ready = poll(&entry, 1, unlimited ? -1 : MillisecondsLeft(deadline));
        } while (ready < 0 && errno == EINTR);
        close(descriptor);
        if (ready < 0) return ShellWaitFailed;
        return ready > 0 ? ShellWaitEnded : ShellWaitTimedOut;
    }
    // Signal 0 delivers nothing and only tests for existence. An error other than ESRCH, such as
    // lacking permission, still means the process is there.
    while (!(kill(pid, 0) != 0 && errno == ESRCH)) {
        if (!unlimited && MillisecondsLeft(deadline) == 0) return ShellWaitTimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ShellWaitEnded;
}

}  // namespace

QString ShellOpenRefusal(const QString& path) {
    const QFileInfo info(path);
    // Folders and missing paths get no refusal here; ShellOpen tests existence itself beforehand.
    if (!info.isFile()) return {};
    static const QStringList programTypes{
        QStringLiteral("application/x-executable"), QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"), QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable")};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // One sign is enough: the execute permission, the "desktop" suffix in any case, or a type
    // derived from a listed one. A script without execute permission is thus still caught by its
    // type.
    const bool program = info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 ||
                         std::any_of(programTypes.begin(), programTypes.end(),
                                     [&](const QString& name) { return type.inherits(name); });
    if (!program) return {};
    return QStringLiteral("Il file %1 è un programma o un collegamento a un programma: per sicurezza non viene aperto.")
        .arg(QDir::toNativeSeparators(info.absoluteFilePath()));
}

int ShellOpen(const QString& pathOrAddress) {
    QUrl url;
    // Addresses are tested first because they would fail the file existence check below.
    if (IsWebOrMailAddress(pathOrAddress)) {
        url = QUrl(pathOrAddress);
    } else {
        if (pathOrAddress.isEmpty() || !QFileInfo::exists(pathOrAddress)) return ShellOpenFileNotFound;
        if (!ShellOpenRefusal(pathOrAddress).isEmpty()) return ShellOpenRefused;
        // The absolute path keeps the URL independent of the working directory.
        url = QUrl::fromLocalFile(QFileInfo(pathOrAddress).absoluteFilePath());
    }
    return QDesktopServices::openUrl(url) ? ShellOpenDone : ShellOpenNoAssociation;
}

int ShellAndWait(const QString& program, const QStringList& arguments, int timeoutSeconds) {
    const auto resolved = ResolveProgram(program);
    // With error 53 the answer is -2147221504 + 53 = -2147221451, far from the wait results 0, 258
    // and -1.
    if (const long* error = std::get_if<long>(&resolved)) return ShellStartErrorBase + int(*error);
    QProcess process;
    process.setProgram(std::get<QString>(resolved));
    process.setArguments(arguments);
    qint64 pid = 0;
    // The program was found but did not start; this is reported with the same number as a missing
    // one.
    if (!process.startDetached(&pid)) return ShellStartErrorBase + int(ErrFileNotFound);
    return WaitForProcess(pid_t(pid), timeoutSeconds);
}

}  // namespace velmarp
