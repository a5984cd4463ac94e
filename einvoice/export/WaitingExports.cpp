/*
 * Finds the XML files that earlier exports of a document left in a folder, and moves one such file
 * out of the way. The audit rows supply only the file names; the folder given by the caller
 * supplies the path, and a file counts only if it is there now. Moving never overwrites: a name
 * already taken in the replaced-files folder gets a number.
 */
#include "export/WaitingExports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/AppError.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "db/RowView.h"

namespace velmarp {

namespace {

// The file name of an audit row's "Esportato in XML - file: <path>", whatever the path's separators.
QString exportedName(const QString& log) {
    // With no separator both searches give -1, so the cut starts at 0 and the whole text is kept.
    // A row ending in "C:\out\a.xml" gives "a.xml".
    const qsizetype cut = std::max(log.lastIndexOf(QLatin1Char('/')), log.lastIndexOf(QLatin1Char('\\')));
    const QString name = log.mid(cut + 1).trimmed();
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? name : QString();
}

}  // namespace

QStringList WaitingExportFiles(db::Connection& c, const QString& folder, int esercizio, long long numero) {
    QStringList files;
    if (folder.trimmed().isEmpty()) return files;
    const QDir dir(folder);
    c.forEachRow(QStringLiteral("SELECT log FROM LOG WHERE Tipo = 'DOC' AND Operazione = 'DOCFTEL' AND RifN1 = ? "
                                "AND RifN2 = ? ORDER BY ID"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& r) {
                     const QString name = exportedName(r.value(0).toText());
                     const QString path = dir.filePath(name);
                     // A document exported twice under one name has two audit rows but is listed
                     // once, at the place of the older row.
                     if (!name.isEmpty() && !files.contains(path) && QFileInfo(path).isFile()) files << path;
                     return true;
                 });
    return files;
}

QString MoveExportAside(const QString& file) {
    const QFileInfo info(file);
    QDir aside(info.absolutePath());
    if (!aside.mkpath(kReplacedExportsFolder) || !aside.cd(kReplacedExportsFolder))
        throw AppError(-1, QStringLiteral("Impossibile creare la cartella %1.")
                               .arg(QDir::toNativeSeparators(aside.filePath(kReplacedExportsFolder))));
    QString target = aside.filePath(info.fileName());
    // With a.xml and a_2.xml already there, the file becomes a_3.xml.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = aside.filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    // QFile::rename refuses an existing target, so a name taken since the loop's check ends in the
    // error, not in a lost file.
    if (!QFile::rename(file, target))
        throw AppError(-1, QStringLiteral("Impossibile spostare il file %1 nella cartella %2.")
                               .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(aside.path())));
    return target;
}

}  // namespace velmarp
