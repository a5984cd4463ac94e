/*
 * Cuts paths apart by searching for the last "/" and the last "." in the text; no function here
 * touches the disk, so a result says nothing about whether a file exists.
 */
#include "files/PathNames.h"

namespace velmarp {

SplitName SplitFileName(const QString& fullName) {
    const qsizetype slash = fullName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fullName.lastIndexOf(QLatin1Char('.'));
    // A missing separator gives -1. In "/a.b/c" the dot (2) lies before the slash (4), so it
    // belongs to a folder and there is no extension.
    const bool hasExtension = dot > slash;
    if (slash < 0 && !hasExtension) return {fullName, QString(), QString()};
    SplitName split;
    if (slash >= 0) split.folder = fullName.left(slash);
    // Without a "/" this is -1 + 1 = 0, the start of the text.
    const qsizetype nameStart = slash + 1;
    const qsizetype nameEnd = hasExtension ? dot : fullName.size();
    split.name = fullName.mid(nameStart, nameEnd - nameStart);
    if (hasExtension) split.extension = fullName.mid(dot + 1);
    return split;
}

QString FileNameOf(const QString& path, bool withoutExtension) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (withoutExtension) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) name.truncate(dot);
    }
    return name;
}

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString FileExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A "/" after the dot means the dot is in a folder name.
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0) return QString();
    return path.mid(dot + 1);
}

QString AddBackslash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    return path + QLatin1Char('/');
}

}  // namespace velmarp
