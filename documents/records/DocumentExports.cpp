/*
 * Finds the XML files written for a document by reading its LOG rows, and tells whether the
 * document was changed after the newest one. The queries join LOG to the header now stored under
 * the same year and number and take rows naming that header's ID or none. DocumentExports feeds
 * the search on disk, which in turn feeds LatestExportNamed. KeepExportsWithDeletedDocument has to
 * run before a number is reused, since unnamed rows match whichever header holds it.
 */
#include "records/DocumentExports.h"

#include <QDir>
#include <QFileInfo>

#include "db/Connection.h"
#include "db/Recordset.h"
#include "db/RowView.h"

namespace velmarp::documents {

namespace {

// The path an export row names, with "/" as separator.
QString loggedPath(const QString& log) {
    // A log without the known prefix is taken whole as the path. For example "Esportato in XML -
    // file: C:\out\a.xml" gives "C:/out/a.xml".
    const qsizetype start = log.indexOf(kExportLogText);
    QString path = (start < 0 ? log : log.mid(start + kExportLogText.size())).trimmed();
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

}  // namespace

std::vector<DocumentExport> DocumentExports(db::Connection& c, int esercizio, long long numero) {
    std::vector<DocumentExport> exports;
    c.forEachRow(QStringLiteral("SELECT l.log, l.Data FROM LOG l JOIN MovMagTestata h ON h.Esercizio = l.RifN1 AND "
                                "h.Numero = l.RifN2 WHERE l.Tipo = 'DOC' AND l.Operazione = ? AND l.RifN1 = ? AND "
                                "l.RifN2 = ? AND (l.RifN3 = h.ID OR l.RifN3 = 0 OR l.RifN3 IS NULL) ORDER BY l.ID"),
                 {Value(kExportOperation), Value(esercizio), Value(numero)}, [&](const db::RowView& r) {
                     // A date that cannot be read becomes an invalid QDateTime, so the export is
                     // still listed.
                     exports.push_back({loggedPath(r.value(0).toText()), r.value(1).tryDateTime().value_or(QDateTime())});
                     return true;
                 });
    return exports;
}

long long DocumentHeaderId(db::Connection& c, int esercizio, long long numero) {
    const db::Recordset header = c.query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                                         {Value(esercizio), Value(numero)});
    return header.isEmpty() ? 0 : header.integer(QStringLiteral("ID"));
}

QStringList ExportFilesStillThere(db::Connection& c, const QStringList& folders, int esercizio, long long numero) {
    QStringList files;
    std::vector<QDir> dirs;
    QStringList dirPaths;
    for (const QString& folder : folders) {
        // A blank name would make QDir stand for the current directory, so it is skipped.
        if (folder.trimmed().isEmpty()) continue;
        dirs.emplace_back(folder);
        dirPaths << dirs.back().canonicalPath();
    }
    if (dirs.empty()) return files;
    const auto keep = [&files](const QString& path) {
        const QFileInfo file(path);
        // Two exports to the same path give one entry, at the place of the older one.
        if (file.isFile() && !files.contains(file.absoluteFilePath())) files << file.absoluteFilePath();
    };
    for (const DocumentExport& e : DocumentExports(c, esercizio, numero)) {
        if (!e.file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) continue;  // a name cut short by the log
        const QFileInfo logged(e.file);
        if (QDir::isAbsolutePath(e.file) && logged.isFile()) {
            // Another company's folder (a copy's log names its source's files) is left alone.
            const QString where = logged.canonicalPath();
            // The canonical path of a folder that does not exist is empty, and dirPaths may hold
            // such an entry; the empty check stops two missing folders from matching. A file found
            // at its logged path but outside these folders is dropped, with no search by name.
            if (!where.isEmpty() && dirPaths.contains(where)) keep(e.file);
        } else {
            // Two folders may each hold a file of this name, and then both are kept.
            for (const QDir& dir : dirs) keep(dir.filePath(logged.fileName()));
        }
    }
    return files;
}

QString LatestExportNamed(db::Connection& c, const QString& workFolder, int esercizio, long long numero) {
    const std::vector<DocumentExport> exports = DocumentExports(c, esercizio, numero);
    if (exports.empty()) return QString();
    const QString latest = QFileInfo(exports.back().file).fileName();
    QString where;
    // Older exports may still be waiting too, so the folder is added just for a file whose name
    // equals the latest one's.
    for (const QString& file : ExportFilesStillThere(c, {workFolder}, esercizio, numero))
        if (QFileInfo(file).fileName() == latest)
            where = QStringLiteral(", ancora nella cartella ") + QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    return latest + where;
}

bool ChangedSinceLatestExport(db::Connection& c, int esercizio, long long numero) {
    const db::Recordset latest = c.query(
        c.dialect().limit(QStringLiteral("SELECT l.Operazione FROM LOG l JOIN MovMagTestata h ON h.Esercizio = l.RifN1 "
                                         "AND h.Numero = l.RifN2 WHERE l.Tipo = 'DOC' AND l.Operazione IN (?, ?) AND "
                                         "l.RifN1 = ? AND l.RifN2 = ? AND (l.RifN3 = h.ID OR l.RifN3 = 0 OR l.RifN3 IS "
                                         "NULL) ORDER BY l.ID DESC"),
                          1),
        {Value(kExportOperation), Value(kChangedAfterExportOperation), Value(esercizio), Value(numero)});
    // The newest row of the two operations decides: DOCFTEL then DOCFTELMOD gives true, and a
    // further DOCFTEL makes it false again. With neither row the answer is false.
    return !latest.isEmpty() &&
           latest.text(QStringLiteral("Operazione")).compare(kChangedAfterExportOperation, Qt::CaseInsensitive) == 0;
}

void KeepExportsWithDeletedDocument(db::Connection& c, int esercizio, long long numero, long long headerId) {
    // Rows already naming a header keep it, as they may belong to an earlier document that had
    // this number.
    c.execute(QStringLiteral("UPDATE LOG SET RifN3 = ? WHERE Tipo = 'DOC' AND Operazione IN (?, ?, ?) AND RifN1 = ? AND "
                             "RifN2 = ? AND (RifN3 = 0 OR RifN3 IS NULL)"),
              {Value(headerId), Value(kExportOperation), Value(kReplacedExportOperation),
               Value(kChangedAfterExportOperation), Value(esercizio), Value(numero)});
}

}  // namespace velmarp::documents
