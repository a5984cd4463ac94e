/*
 * Rewrites a template file in the current format version. The new form is checked and built in
 * memory, written whole beside its target under a unique name, and given its final name only by a
 * rename, so a failed write does not touch the file in use. A shipped template goes to the reports
 * folder as a copy; another one is replaced where it is, its old file set aside as a backup until
 * the new one is in place.
 */
#include "engine/TemplateSaveBack.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Clock.h"
#include "engine/ReportError.h"
#include "engine/TemplateReader.h"
#include "files/UniqueId.h"
#include "lookup/ReportFileLookup.h"

namespace velmarp::reports {
namespace {

[[noreturn]] void cannotSave(const QString& path, const QString& why) {
    throw ReportError(kOutput, QStringLiteral("Impossibile salvare il modello di stampa %1: %2").arg(path, why));
}

// The document as libxml2 writes it, with the current format version.
QByteArray CurrentFormat(const QByteArray& xml, const QString& path) {
    xmlDoc* doc = xmlReadMemory(xml.constData(), int(xml.size()), "template.rpt", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) throw ReportError(kTemplateUnreadable, QStringLiteral("Modello di stampa non valido: %1").arg(path));
    const QByteArray version = QByteArray::number(kTemplateFormatVersion);
    // Adds the attribute or overwrites the one there; the rest of the document is left alone.
    xmlSetProp(xmlDocGetRootElement(doc), reinterpret_cast<const xmlChar*>("version"),
               reinterpret_cast<const xmlChar*>(version.constData()));
    xmlChar* out = nullptr;
    int size = 0;
    // The 0 asks for no re-indenting, so the white space inside texts stays as it was.
    xmlDocDumpFormatMemoryEnc(doc, &out, &size, "UTF-8", 0);
    QByteArray result(reinterpret_cast<const char*>(out), size);
    xmlFree(out);
    xmlFreeDoc(doc);
    return result;
}

}  // namespace

namespace {

// The checked template in the engine's current format.
QByteArray SavedForm(const QString& path) {
    QFile current(path);
    if (!current.open(QIODevice::ReadOnly))
        throw ReportError(kTemplateUnreadable, QStringLiteral("Impossibile leggere il modello di stampa %1").arg(path));
    const QByteArray original = current.readAll();
    current.close();
    const QStringList problems = ValidateTemplateXml(original);
    if (!problems.isEmpty())
        throw ReportError(kTemplateUnreadable,
                          QStringLiteral("Modello di stampa non valido: %1").arg(problems.join(QStringLiteral("; "))));
    return CurrentFormat(original, path);
}

// Writes the bytes beside `path` under a unique name; the name written.
QString WriteBeside(const QString& path, const QByteArray& saved) {
    // Being in the target's own folder, the file can later be renamed without crossing to another
    // volume.
    const QString fresh = path + QLatin1Char('.') + UniqueId();
    QFile out(fresh);
    // The flush is part of the test because written bytes may still be buffered, and a full disk
    // may show only then.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(saved) != saved.size() || !out.flush()) {
        out.remove();
        cannotSave(path, out.errorString());
    }
    out.close();
    return fresh;
}

// A shipped template is never written: it becomes the office's own copy in
// the reports folder, which the lookup then finds first.
void SaveShippedCopy(const QString& path, const QString& reportsFolder) {
    const QString target = QDir(reportsFolder).filePath(QFileInfo(path).fileName());
    // A blank folder would make the target relative to the working directory, so it is refused
    // before anything is written.
    if (reportsFolder.trimmed().isEmpty() || !QFileInfo(reportsFolder).isDir())
        cannotSave(target, QStringLiteral("cartella dei report non disponibile"));
    const QString fresh = WriteBeside(target, SavedForm(path));
    // QFile::rename does not overwrite: if the folder already has a file of this name, that one
    // stays and the save fails.
    if (!QFile::rename(fresh, target)) {
        QFile::remove(fresh);
        cannotSave(target, QStringLiteral("sostituzione non riuscita"));
    }
}

}  // namespace

void SaveTemplateBack(const QString& path, const QString& reportsFolder) {
    if (IsShippedTemplate(path)) {
        SaveShippedCopy(path, reportsFolder);
        return;
    }
    // Comes before the original is touched: an invalid template or a failed write ends here with
    // the old file still in place.
    const QString fresh = WriteBeside(path, SavedForm(path));
    const QString backup = path + QStringLiteral(".bkp") + Now().toString(QStringLiteral("yyMMdd hhmm"));
    if (!QFile::rename(path, backup)) {
        QFile::remove(fresh);
        cannotSave(path, QStringLiteral("copia di sicurezza %1 non riuscita").arg(backup));
    }
    if (!QFile::rename(fresh, path)) {
        // The path is empty at this point, so the old template is put back before the error is
        // reported.
        QFile::rename(backup, path);
        QFile::remove(fresh);
        cannotSave(path, QStringLiteral("sostituzione non riuscita"));
    }
    if (QFileInfo::exists(path) && QFileInfo::exists(backup)) QFile::remove(backup);
}

}  // namespace velmarp::reports
