#pragma once
// Pieces of paths. Paths use "/" as separator and keep their letter case;
// a folder path may or may not end in "/" unless a function says otherwise.

#include <QString>

namespace velmarp {

struct SplitName {
    QString folder;     // before the last "/", without it
    QString name;       // after the last "/", before the extension's "."
    QString extension;  // after the last "." that follows the last "/"; without the dot
};

// Splits a full file name. A text with no "/" and no "." is taken as a
// folder (name and extension empty); with a "." but no "/", the folder is empty.
SplitName SplitFileName(const QString& fullName);

// The text after the last "/" (the whole path when there is none); with
// `withoutExtension`, without its last "." and what follows.
QString FileNameOf(const QString& path, bool withoutExtension = false);

// The text up to and including the last "/", case kept; empty without a "/".
QString FolderOf(const QString& path);

// The text after the last "." when no "/" follows it; else empty.
QString FileExtension(const QString& path);

// Empty stays empty; otherwise the path with a trailing "/" added when missing.
QString AddBackslash(const QString& path);

}  // namespace velmarp
