#include "FtelFolders.h"

#include <QDir>

namespace velmarp {
namespace {

QString Folder(const QString& value, const QString& baseFolder) {
    if (value.isEmpty()) return QString();
    QString path = QDir::isRelativePath(value) && !baseFolder.isEmpty() ? QDir(baseFolder).filePath(value) : value;
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

}  // namespace

FtelFolders FtelFolderLayout(const FtelFolderParams& params, const QString& baseFolder) {
    return {Folder(params.FTELFolderOUT, baseFolder), Folder(params.FTELFolderOUTTmp, baseFolder),
            Folder(params.FTELFolderIN, baseFolder), Folder(params.FTELFolderRIC, baseFolder)};
}

}  // namespace velmarp
