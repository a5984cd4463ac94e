/*
 * Copies or moves one file: ShellCopyFiles settles the final target, then tries a rename for a
 * move and otherwise goes through CopyContents. The target's name must be final before either
 * step, since both replace a file that already has that name. Errors are returned as numbers, and
 * a FileError from MakePath is turned into one.
 */
#include "files/ShellCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>

#include "files/FileError.h"
#include "files/FileSystem.h"
#include "files/PathNames.h"

namespace velmarp {
namespace {

// For "/a/offer.pdf" tries "/a/offer - Copia.pdf", then "/a/offer - Copia (2).pdf" and so on until
// a name is not taken.
QString FreeCopyName(const QString& target) {
    const QString folder = FolderOf(target);
    const QString file = FileNameOf(target);
    const QString extension = FileExtension(file);
    const QString base = FileNameOf(file, true) + QStringLiteral(" - Copia");
    const QString dotted = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    QString candidate = folder + base + dotted;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = folder + base + QStringLiteral(" (%1)").arg(n) + dotted;
    return candidate;
}

// Writes the copy beside the target and puts it in place in one step.
long CopyContents(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return ErrPathFileAccess;
    // QSaveFile writes to a temporary file and renames it on commit; each early return below drops
    // that file and leaves an existing target untouched.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return ErrPathFileAccess;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk alone is not a failure; the device's error state tells a failed read from
        // the end of the file.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return ErrDeviceIo;
        if (out.write(chunk) != chunk.size()) return ErrDeviceIo;
    }
    if (!out.commit()) return ErrDeviceIo;
    QFile::setPermissions(target, in.permissions());
    return 0;
}

}  // namespace

int ShellCopyFiles(const QString& source, const QString& destination, bool overwrite, bool move) {
    const QFileInfo from(source);
    if (!from.isFile()) return int(from.exists() ? ErrPathFileAccess : ErrFileNotFound);
    QString target = FolderExists(destination) ? AddBackslash(destination) + from.fileName() : destination;
    if (target.isEmpty()) return int(ErrBadFileName);
    try {
        MakePath(FolderOf(target));
    } catch (const FileError&) {
        return int(ErrPathNotFound);
    }
    if (QFileInfo::exists(target) && !overwrite) target = FreeCopyName(target);
    if (move) {
        // On one file system rename moves the file without copying its contents and replaces an
        // existing target in one step.
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) return 0;
        // EXDEV means source and target are on different file systems, the one case where a move
        // falls back to copy and delete.
        if (errno != EXDEV) return int(ErrPathFileAccess);
    }
    if (const long error = CopyContents(source, target)) return int(error);
    // The source goes only after the copy is committed. If removing it fails, both files remain
    // and an error is returned.
    if (move && !QFile::remove(source)) return int(ErrPathFileAccess);
    return 0;
}

}  // namespace velmarp
