/*
 * Repeats a run until it ends without a database error or the user declines to retry, then shows
 * its messages.
 */
#include "billing/RunOutcome.h"

#include "errors/ErrorReporter.h"

namespace velmarp::services {

int RunWithReport(const QString& title, RunResultBuffer& buffer,
                  const std::function<RunOutcome(QString& leftOut)>& attempt) {
    for (;;) {
        // Created anew for each attempt, so a retry does not inherit the earlier text.
        QString leftOut;
        RunOutcome outcome = attempt(leftOut);
        // Handed over before the error test, so the caller's buffer reflects the last attempt even
        // when it failed.
        buffer = std::move(outcome.buffer);
        if (outcome.error) {
            if (MngError(*outcome.error, title) == ErrAnswerRetry) continue;
            ShowMessage(QStringLiteral("Attenzione: l'intera procedura di generazione documenti verrà annullata!"),
                        QString(), PromptIcon::Information);
            return outcome.result;
        }
        if (!outcome.stopMessage.isEmpty()) ShowMessage(outcome.stopMessage, title, outcome.stopIcon);
        if (!leftOut.isEmpty()) ShowMessage(leftOut, title, PromptIcon::Information);
        if (!outcome.notices.isEmpty()) ShowMessage(outcome.notices.join(QLatin1Char('\n')), title, PromptIcon::Warning);
        return outcome.result;
    }
}

}  // namespace velmarp::services
