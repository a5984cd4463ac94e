/*
 * Deals with e-invoice files that a changed document has outdated. ChangeExportQuestion supplies
 * the text to ask before the save, and SetAsideOutdatedExports runs after it, logging the change
 * and passing the files still waiting to SetWaitingExportsAside. Exceptions from the logging and
 * moving are shown to the user and not passed on, since the change is already saved by then.
 */
#include "editor/ExportedDocumentChange.h"

#include <QFileInfo>

#include "editor/DocumentSave.h"
#include "errors/ErrorReporter.h"
#include "records/AuditLog.h"
#include "records/DocumentExports.h"
#include "records/WaitingExports.h"

namespace velmarp::documents {

QString ChangeExportQuestion(db::Connection& company, const QString& workFolder, int esercizio, long long numero) {
    const QString latest = LatestExportNamed(company, workFolder, esercizio, numero);
    // An empty text means there is nothing to ask, so the caller must not show it as a question.
    if (latest.isEmpty()) return QString();
    return QStringLiteral("Attenzione: la fattura elettronica del documento è stata generata nel file %1, che non "
                          "riporterà le modifiche. Un file già inviato non può essere sostituito: per correggere il "
                          "documento occorre una nota di credito. Un file non ancora inviato verrà spostato nella "
                          "cartella \"%2\" e non dovrà essere inviato: il file XML andrà generato di nuovo.\n\n"
                          "Salvare le modifiche?")
        .arg(latest, kReplacedExportsFolder);
}

void SetAsideOutdatedExports(const DocumentContext& context, const QString& workFolder, int esercizio,
                             long long numero, long long headerId) {
    QStringList waiting;
    // The order matters: the files are listed before the log is written, so if the log entry fails
    // they are still moved. If the listing itself fails, the list stays empty and nothing is
    // moved.
    try {
        waiting = ExportFilesStillThere(context.connection, {workFolder}, esercizio, numero);
        WriteAuditLog(context, {QStringLiteral("DOC"), kChangedAfterExportOperation,
                                QStringLiteral("Documento modificato dopo l'esportazione in XML: file da generare di "
                                               "nuovo"),
                                esercizio, numero, headerId, std::nullopt, std::nullopt});
    } catch (const std::exception& e) {
        MngError(e, SaveTitle);
    }
    SetWaitingExportsAside(context, waiting, esercizio, numero, headerId, QStringLiteral("modificato"), SaveTitle);
}

QStringList SetWaitingExportsAside(const DocumentContext& context, const QStringList& waiting, int esercizio,
                                   long long numero, long long headerId, const QString& reason, const QString& title) {
    QStringList moved;
    for (const QString& file : waiting) {
        // Each file has its own try, so one that cannot be moved does not hold back the rest. The
        // new path is recorded before the log entry, so a file moved but not logged is still
        // returned.
        try {
            moved << MoveExportAside(file);
            WriteAuditLog(context, {QStringLiteral("DOC"), kReplacedExportOperation,
                                    QStringLiteral("File XML %1 non più corrispondente al documento %2: "
                                                   "spostato nella cartella %3")
                                        .arg(QFileInfo(file).fileName(), reason, kReplacedExportsFolder),
                                    esercizio, numero, headerId, std::nullopt, std::nullopt});
        } catch (const std::exception& e) {
            MngError(e, title);
        }
    }
    return moved;
}

}  // namespace velmarp::documents
