/*
 * Turns the stored folder parameters into usable paths, each by the same rule.
 */
#include "FtelFolders.h"

#include <QDir>

#include "files/PathNames.h"

namespace velmarp {

QString FtelFolderPath(const QString& value, const QString& baseFolder) {
    if (value.isEmpty()) return QString();
    // With base "/data", "out" becomes "/data/out/"; without a base it stays relative.
    return AddBackslash(QDir::isRelativePath(value) && !baseFolder.isEmpty() ? QDir(baseFolder).filePath(value)
                                                                             : value);
}

FtelFolders FtelFolderLayout(const FtelFolderParams& params, const QString& baseFolder) {
    // Matched by position: the order must follow the fields of FtelFolders.
    return {FtelFolderPath(params.FTELFolderOUT, baseFolder), FtelFolderPath(params.FTELFolderOUTTmp, baseFolder),
            FtelFolderPath(params.FTELFolderIN, baseFolder), FtelFolderPath(params.FTELFolderRIC, baseFolder)};
}

}  // namespace velmarp
