/*
 * Wraps a long update run and closes it off. RunUnderProgress puts the wait text, message window
 * and wait cursor around the body and clears them afterwards; FinishReplacement then writes the
 * log and tells the user.
 */
#include "windows/ReplacementWindows.h"

#include <QApplication>

#include "ProgramHost.h"
#include "catalogue/ReplacementLog.h"
#include "core/Prompt.h"
#include "core/RunningOperation.h"
#include "dialogs/frmMessage.h"
#include "errors/ErrorReporter.h"
#include "files/ProgramFolders.h"
#include "windows/frmLogView.h"

namespace velmarp::registries {

void RunUnderProgress(const QString& caption, const std::function<void()>& body) {
    const RunningOperation running(caption);
    const QString wait = QStringLiteral("Attendere: aggiornamento dati in corso...");
    host::Host().StatusText(wait);
    ShowMessageWindow(2, caption, wait);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    body();
    QApplication::restoreOverrideCursor();
    ShowMessageWindow(0);
    host::Host().StatusText(QString());
}

void FinishReplacement(const QString& prefix, const QStringList& log, const QString& title) {
    // Stays empty when writing the log throws; the closing message still appears and just the
    // opening of the log is skipped.
    QString path;
    try {
        path = WriteReplacementLog(LogFolder(), prefix, log);
    } catch (const std::exception& e) {
        MngError(e, title);
    }
    ShowMessage(QStringLiteral("Aggiornamento eseguito!\nVerrà ora aperto un riepilogo delle operazioni eseguite."),
                title);
    if (!path.isEmpty()) ShowLogFile(path);
}

}  // namespace velmarp::registries
