#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "FtelErrors.h"

namespace velmarp {
namespace {

[[noreturn]] void Fail(const QString& path, int error) {
    throw AppError(ErrFileAccess, QStringLiteral("Impossibile scrivere il file %1: %2")
                                      .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// A name beside the target that no other writer in this or another process uses.
QString TemporaryNameFor(const QFileInfo& target) {
    static std::atomic<unsigned> counter{0};
    return target.dir().filePath(QStringLiteral(".%1.%2.%3.tmp")
                                     .arg(target.fileName())
                                     .arg(::getpid())
                                     .arg(counter.fetch_add(1)));
}

HardLink gHardLink = ::link;

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= n;
    }
    return true;
}

// File systems without hard links (exFAT, FAT, some network mounts) answer so.
bool NoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

[[noreturn]] void AlreadyExists(const QString& path) {
    throw AppError(ErrFileAlreadyExists, QStringLiteral("Il file %1 esiste già.").arg(path));
}

// Creates the file `name` only if the name is free, writes the bytes and
// puts them on disk; a failed write removes what it left. Errors name `path`.
void CreateExclusively(const QByteArray& name, const QString& path, const QByteArray& bytes) {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) AlreadyExists(path);
        Fail(path, errno);
    }
    const bool written = WriteAll(fd, bytes) && ::fdatasync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(name.constData());
        Fail(path, error);
    }
}

}  // namespace

HardLink SetHardLink(HardLink link) { return std::exchange(gHardLink, link ? link : ::link); }

void WriteFileAtomically(const QString& path, const QByteArray& bytes, ExistingTarget existing) {
    const QFileInfo target(path);
    if (!target.dir().exists())
        throw AppError(ErrFolderNotFound, QStringLiteral("La cartella %1 non esiste: impossibile creare il file %2.")
                                              .arg(target.dir().path(), target.fileName()));
    const QByteArray temporary = QFile::encodeName(TemporaryNameFor(target));
    // On disk before it takes its name: a crash never leaves the name on an empty file.
    CreateExclusively(temporary, path, bytes);
    if (existing == ExistingTarget::Keep) {
        // A hard link refuses an existing name, where a rename would replace it.
        const int linked = gHardLink(temporary.constData(), QFile::encodeName(path).constData());
        const int error = errno;
        ::unlink(temporary.constData());
        if (linked == 0) return;
        if (error == EEXIST) AlreadyExists(path);
        if (!NoHardLinks(error)) Fail(path, error);
        // Without hard links the name is taken by creating the file exclusively.
        CreateExclusively(QFile::encodeName(path), path, bytes);
        return;
    }
    if (std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        Fail(path, error);
    }
}

}  // namespace velmarp
