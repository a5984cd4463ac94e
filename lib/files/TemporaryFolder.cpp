/*
 * Makes a private temporary folder, first in the wanted parent and then in the system's temporary
 * folder, throwing only when both fail.
 */
#include "files/TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include "files/FileError.h"

namespace velmarp {

namespace {

std::unique_ptr<QTemporaryDir> madeIn(const QString& parent) {
    auto folder = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral("velmarp-XXXXXX")));
    if (!folder->isValid()) return nullptr;
    // Returning nullptr here destroys the QTemporaryDir, which removes the folder just made, so a
    // failed attempt leaves nothing behind.
    if (!QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return nullptr;
    return folder;
}

}  // namespace

std::unique_ptr<QTemporaryDir> PrivateTemporaryFolder(const QString& parent) {
    if (!parent.trimmed().isEmpty() && QDir(parent).exists())
        if (auto folder = madeIn(parent)) return folder;
    if (auto folder = madeIn(QDir::tempPath())) return folder;
    throw FileError(ErrPathFileAccess, QDir::tempPath());
}

}  // namespace velmarp
