/*
 * Turns a failure into a message box and one of three answers: retry, go on or leave. The MngError
 * overloads for exceptions reduce their argument to an ErrorInfo and hand it to the ErrorInfo
 * overload, which looks up a row with RowFor, builds a prompt from it and translates the button
 * pressed into an answer. ErrorMessageText uses the same row and the same BoxText, so its text
 * matches what the box shows. Nothing is kept between calls.
 */
#include "errors/ErrorReporter.h"

#include <QApplication>
#include <QThread>
#include <new>

#include "app/LogCategories.h"
#include "core/Prompt.h"
#include "errors/ErrorNumbers.h"

namespace velmarp {
namespace {

// Two engine errors of the original archives that were passed over in
// silence. The rows stay so that the numbers keep their meaning, but no error
// of ours maps onto them: a failed write must never be answered "go on".
constexpr long ErrIgnoredEngine1 = 3047;
constexpr long ErrIgnoredEngine2 = 3296;

enum class RowKind { Ok, YesNo, Silent };

// One case of the table. For a YesNo row the answer field is not consulted, because the button
// decides. The other rows return it unchanged, and a row that does not set it means "leave".
struct ErrorRow {
    RowKind kind = RowKind::Ok;
    PromptIcon icon = PromptIcon::Error;
    QString message;
    int answer = ErrAnswerLeave;  // for Ok and Silent rows
};

const QString kArchiveUpdateHint =
    QStringLiteral("Attenzione: potrebbe essere necessario procedere con un'aggiornamento degli archivi!");

// Builds the row afresh for each call, since some messages include the error's description.
ErrorRow RowFor(const ErrorInfo& e) {
    switch (e.number) {
    case ErrOutOfMemory:
        return {RowKind::Ok, PromptIcon::Error,
                QStringLiteral("Attenzione: memoria esaurita! \n"
                               "Chiudere le procedure in esecuzione per liberare le risorse.")};
    case ErrPrinter:
        return {RowKind::YesNo, PromptIcon::Warning,
                QStringLiteral("Errore durante il tentativo di stampa! Verificare che la stampante sia "
                               "collegata ed accesa, oppure verificare che sia installata correttamente.\n"
                               "Riprovare ad eseguire la stampa?")};
    case ErrPathNotValid:
    case ErrPathNotFound:
        return {RowKind::Ok, PromptIcon::Error,
                QStringLiteral("Il percorso specificato per l'archivio non è valido!")};
    case ErrIgnoredEngine1:
    case ErrIgnoredEngine2:
        // This row sets its answer explicitly; without the fourth value the default would make the
        // caller leave.
        return {RowKind::Silent, PromptIcon::None, QString(), ErrAnswerNext};
    case ErrTableMissing:
        return {RowKind::Ok, PromptIcon::Error,
                QStringLiteral("Tabella o query mancante! ") + kArchiveUpdateHint + '\n' + e.description};
    case ErrLocked1:
    case ErrLocked2:
        return {RowKind::YesNo, PromptIcon::Warning,
                QStringLiteral("Attenzione: una o più tabelle di dati risultano aperte/bloccate da un altro "
                               "utente sulla rete o da un'altra applicazione in esecuzione sul PC. "
                               "Chiudere le eventuali applicazioni in esecuzione sulla macchina oppure "
                               "contattare l'amministratore della rete. Si desidera proseguire con "
                               "l'esecuzione della procedura?")};
    case ErrColumnMissing:
        return {RowKind::Ok, PromptIcon::Error,
                QStringLiteral("Elemento non esistente nell'insieme!\n") + kArchiveUpdateHint};
    case ErrExclusive:
        return {RowKind::Ok, PromptIcon::Error,
                QStringLiteral("Archivio già aperto in modo esclusivo da un altro utente e/o applicazione. "
                               "Ritentare l'operazione quando l'archivio diventa disponibile.")};
    case ErrMailCancelled:
        return {RowKind::Ok, PromptIcon::Information, QStringLiteral("Operazione annullata dall'utente.")};
    case ErrMailAttachmentMissing:
        return {RowKind::Ok, PromptIcon::Error, QStringLiteral("File allegato non trovato!")};
    default:
        // Numbers without a case show their own description. The FileError numbers 52 to 76 end
        // here, so error 53 shows "Impossibile trovare il file: " and the path.
        return {RowKind::Ok, PromptIcon::Error, e.description};
    }
}

// Lets the screen repaint behind the box; only on the interface thread of a
// running application.
void RepaintBehindBox() {
    // The cast gives null when there is no application object or it is not a QApplication, and the
    // repaint is then skipped.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // processEvents runs whatever events are waiting, not just repaints, so other handlers may run
    // before the box opens.
    if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

QString BoxText(long number, const QString& message) {
    return QStringLiteral("Errore ") + QString::number(number) + '\n' + message;
}

}  // namespace

QString ErrorMessageText(const ErrorInfo& error) { return BoxText(error.number, RowFor(error).message); }

int MngError(const ErrorInfo& error, const QString& title) {
    const ErrorRow row = RowFor(error);
    // Leaves before the log line and the prompt, so a silent error produces neither.
    if (row.kind == RowKind::Silent) return row.answer;

    PromptRequest request;
    request.title = title.isEmpty() ? ProgramTitle() : title;
    // The number and the operation only: descriptions may name files and records.
    qCWarning(lcLib).noquote() << "Errore" << error.number << "in" << request.title;
    request.text = BoxText(error.number, row.message);
    request.icon = row.icon;
    if (row.kind == RowKind::YesNo) {
        request.buttons = PromptButtons::YesNo;
        // Escape counts as No, so dismissing the box leads to "leave" and not to another attempt.
        request.escapeAnswer = PromptAnswer::No;
    } else {
        request.buttons = PromptButtons::Ok;
        request.escapeAnswer = PromptAnswer::Ok;
    }

    RepaintBehindBox();
    const PromptAnswer answer = CurrentPrompter().ask(request);
    // Yes means "retry" for each YesNo row, the locked tables as well as the printer; any other
    // answer leaves.
    if (row.kind == RowKind::YesNo) return answer == PromptAnswer::Yes ? ErrAnswerRetry : ErrAnswerLeave;
    return row.answer;
}

int MngError(const AppError& error, const QString& title) { return MngError(error.info(), title); }

int MngError(const std::exception& error, const QString& title) {
    // Recovers the number and description of an AppError that was caught as a plain
    // std::exception.
    if (const auto* app = dynamic_cast<const AppError*>(&error)) return MngError(app->info(), title);
    // The description can stay empty because the row for error 7 has a fixed text.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return MngError(ErrorInfo{ErrOutOfMemory, QString()}, title);
    // Number 0 has no case in RowFor, so the exception's text is shown as it is, under "Errore 0".
    return MngError(ErrorInfo{0, QString::fromUtf8(error.what())}, title);
}

}  // namespace velmarp
