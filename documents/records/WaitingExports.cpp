/*
 * Moves a file into a folder beside it, creating the folder if needed, and picks a free name first
 * so that a file already kept there is never replaced.
 */
#include "records/WaitingExports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/AppError.h"

namespace velmarp {

QString MoveExportAside(const QString& file) {
    const QFileInfo info(file);
    QDir aside(info.absolutePath());
    if (!aside.mkpath(kReplacedExportsFolder) || !aside.cd(kReplacedExportsFolder))
        throw AppError(-1, QStringLiteral("Impossibile creare la cartella %1.")
                               .arg(QDir::toNativeSeparators(aside.filePath(kReplacedExportsFolder))));
    QString target = aside.filePath(info.fileName());
    // The counter starts at 2 and goes before the extension: with F.xml already there, the next
    // F.xml becomes F_2.xml, then F_3.xml.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = aside.filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    if (!QFile::rename(file, target))
        throw AppError(-1, QStringLiteral("Impossibile spostare il file %1 nella cartella %2.")
                               .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(aside.path())));
    return target;
}

}  // namespace velmarp
