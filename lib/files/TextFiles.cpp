/*
 * Reads whole text files and appends lines, converting between bytes and text with DecodeAnsi and
 * EncodeAnsi. Both functions check the path first and turn each failure into a FileError; the file
 * closes when its QFile goes out of scope.
 */
#include "files/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "encoding/Windows1252.h"
#include "files/FileError.h"

namespace velmarp {
namespace {

// The order decides which error is reported: a missing folder comes before a missing file, and a
// path that is itself a folder is an access error.
void CheckPathForOpening(const QString& path, bool mustExist) {
    if (path.isEmpty() || path.contains(QChar(u'\0'))) throw FileError(ErrBadFileName, path);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) throw FileError(ErrPathNotFound, path);
    if (info.isDir()) throw FileError(ErrPathFileAccess, path);
    if (mustExist && !info.exists()) throw FileError(ErrFileNotFound, path);
}

[[noreturn]] void ThrowOpenFailure(const QString& path, bool forWriting) {
    const QFileInfo info(path);
    // For writing, an existing file is judged by its own permission and a missing one by its
    // folder's, since creating it needs write access there.
    const bool denied = forWriting ? (info.exists() ? !info.isWritable() : !QFileInfo(info.absolutePath()).isWritable())
                                   : !info.isReadable();
    throw FileError(denied ? ErrPermissionDenied : ErrPathFileAccess, path);
}

}  // namespace

QString ReadTextFile(const QString& path) {
    CheckPathForOpening(path, true);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) ThrowOpenFailure(path, false);
    const QByteArray bytes = file.readAll();
    // readAll can return part of the data after a failure, so only the error state shows that the
    // text is incomplete.
    if (file.error() != QFileDevice::NoError) throw FileError(ErrDeviceIo, path);
    return DecodeAnsi(bytes);
}

int AppendTextFile(const QString& path, const QString& text) {
    CheckPathForOpening(path, false);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) ThrowOpenFailure(path, true);
    const QByteArray line = EncodeAnsi(text) + "\r\n";
    // QFile buffers writes; flush brings a failure such as a full disk to light here, while it can
    // still be thrown.
    if (file.write(line) != line.size() || !file.flush()) throw FileError(ErrDeviceIo, path);
    return 0;
}

}  // namespace velmarp
