#include "FtelFolders.h"

#include <QDir>

#include "files/PathNames.h"

namespace velmarp {
namespace {

QString Folder(const QString& value, const QString& baseFolder) {
    if (value.isEmpty()) return QString();
    return AddBackslash(QDir::isRelativePath(value) && !baseFolder.isEmpty() ? QDir(baseFolder).filePath(value)
                                                                             : value);
}

}  // namespace

FtelFolders FtelFolderLayout(const FtelFolderParams& params, const QString& baseFolder) {
    return {Folder(params.FTELFolderOUT, baseFolder), Folder(params.FTELFolderOUTTmp, baseFolder),
            Folder(params.FTELFolderIN, baseFolder), Folder(params.FTELFolderRIC, baseFolder)};
}

}  // namespace velmarp
