/*
 * Shows a failed sending to the user in one of two ways and gives back its number, so a caller can
 * report and return in one statement.
 */
#include "mail/MailFailureReport.h"

#include "app/LogCategories.h"
#include "core/Prompt.h"
#include "errors/ErrorReporter.h"
#include "mail/MailErrors.h"

namespace velmarp {

int ReportMailFailure(const MailSendResult& failure) {
    const QString title = QString::fromLatin1(kMailErrorTitle);
    // These two leave early: they are neither logged here nor shown with the number line added
    // below.
    if (failure.number == ErrMailCancelled || failure.number == ErrMailAttachmentMissing) {
        MngError(ErrorInfo{failure.number, failure.description}, title);
        return int(failure.number);
    }
    // The number only: descriptions name servers and addresses.
    qCWarning(lcLib).noquote() << "Errore" << failure.number << "in" << title;
    ShowMessage(failure.description + QStringLiteral("\nErrore: ") + QString::number(failure.number), title,
                PromptIcon::Error);
    return int(failure.number);
}

}  // namespace velmarp
