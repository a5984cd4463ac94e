#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "FtelErrors.h"

namespace velmarp {

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.dir().exists())
        throw AppError(ErrFolderNotFound,
                       QStringLiteral("La cartella %1 non esiste: impossibile creare il file %2.")
                           .arg(info.dir().path(), info.fileName()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(ErrFileAccess,
                       QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, file.errorString()));
}

}  // namespace velmarp
