/*
 * Answers questions about files and folders through Qt and changes the disk in two places,
 * MakePath and ReplaceFileAtomically. ListFiles and FindFileCaseInsensitive share FilesOf, so both
 * see the same files in the same order.
 */
#include "files/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "files/FileError.h"
#include "files/PathNames.h"

namespace velmarp {
namespace {

bool NameOrder(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // The exact comparison breaks ties, so names differing only in case have a fixed order.
    return folded != 0 ? folded < 0 : a < b;
}

QStringList FilesOf(const QString& folder, const QString& wildcard) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList names = dir.entryList({wildcard}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(names.begin(), names.end(), NameOrder);
    return names;
}

}  // namespace

bool FolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool PathExists(const QString& path) {
    // Tested first, so that a malformed name is reported and not answered like a missing path.
    if (path.contains(QChar(u'\0'))) throw FileError(ErrBadFileName, path);
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool FileExists(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir()) return false;
    QFile file(path);
    // Opening the file tests the read permission as well as existence; it is closed again when the
    // object goes out of scope.
    return file.open(QIODevice::ReadOnly);
}

QStringList ListFiles(const QString& pattern) {
    QString wildcard = FileNameOf(pattern);
    // Taken literally, "*.*" would require a dot and miss a name such as "README".
    if (wildcard.isEmpty() || wildcard == QLatin1String("*.*")) wildcard = QStringLiteral("*");
    return FilesOf(FolderOf(pattern), wildcard);
}

void MakePath(const QString& path) {
    if (path.isEmpty() || FolderExists(path)) return;
    if (!QDir().mkpath(path)) throw FileError(ErrPathFileAccess, path);
}

QString FindFileCaseInsensitive(const QString& folder, const QString& name) {
    if (name.isEmpty()) return QString();
    const QString exact = AddBackslash(folder) + name;
    if (QFileInfo(exact).isFile()) return exact;
    // The list is sorted, so among several case variants the choice is repeatable: for "a.INI",
    // "A.ini" is found before "a.ini".
    for (const QString& candidate : FilesOf(folder, QStringLiteral("*")))
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) return AddBackslash(folder) + candidate;
    return QString();
}

bool ReplaceFileAtomically(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString GetTempDir() { return AddBackslash(QDir::tempPath()); }

}  // namespace velmarp
