/*
 * Sends one message from start to end: it chooses the account, loads the attachments, fetches the
 * password, then either opens the compose window or checks and sends directly. Both ways use the
 * same draft and server data and give 0 for a sent message, an error number otherwise. Failures
 * are shown to the user on the way, so the caller need only look at the number.
 */
#include "mail/Mailer.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include "core/Prompt.h"
#include "mail/MailComposeDialog.h"
#include "mail/MailComposer.h"
#include "mail/MailDraft.h"
#include "mail/MailErrors.h"
#include "mail/MailFailureReport.h"
#include "net/WorkerThread.h"
#include "secrets/SecretStore.h"

namespace velmarp {

namespace {

QStringList AttachmentPaths(const QString& list) {
    QStringList paths;
    for (const QString& p : list.split(QLatin1Char(';')))
        if (!p.trimmed().isEmpty()) paths << p;
    return paths;
}

// Reads the attachments that exist; a missing one is skipped after telling the user.
MailSendResult LoadAttachments(const QStringList& paths, std::vector<MailAttachment>& out) {
    const QMimeDatabase types;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile()) {
            ShowMessage(QStringLiteral("Il file allegato ") + path + QStringLiteral(" non esiste!\n") +
                            QStringLiteral("E' necessario generare il file con nome '") + path +
                            QStringLiteral("'."),
                        QString(), PromptIcon::Information);
            // The message still goes out without this file, while a file that exists but cannot be
            // opened stops the whole sending below.
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {ErrMailAttachmentMissing,
                    QStringLiteral("Impossibile leggere il file allegato ") + path + QStringLiteral(".")};
        // The type is judged by the file name alone. The bytes are held in memory, so the sending
        // itself no longer needs the file.
        out.push_back({QFileInfo(path).fileName(), file.readAll(),
                       types.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1()});
    }
    return {};
}

}  // namespace

Mailer::Mailer(MailSettings settings, SecretStore& secrets)
    : settings_(std::move(settings)), secrets_(secrets), compose_(&ShowMailComposeDialog) {}

int Mailer::SendMailOutlook(const QString& sender, const QString& recipients, const QString& subject,
                            const QString& body, const QString& attachments, bool deleteAttachments,
                            bool showUI) {
    const QStringList paths = AttachmentPaths(attachments);
    // A lambda, so that each early return inside it still reaches the deletion of the attachments
    // at the end.
    const int answer = [&]() -> int {
        const MailAccount* account = FindMailAccount(settings_, sender);
        // An unknown sender falls back to the first account, and the message then carries that
        // account's address, not the one asked for.
        if (!account && !settings_.accounts.empty()) account = &settings_.accounts.front();
        if (!account || account->server.trimmed().isEmpty()) {
            ShowMessage(QStringLiteral("Impossibile inviare il messaggio: nessun account di posta "
                                       "elettronica configurato. Verificare le impostazioni di posta "
                                       "elettronica.\nErrore: ") +
                            QString::number(ErrMailFailure),
                        QString::fromLatin1(kMailErrorTitle), PromptIcon::Error);
            return int(ErrMailFailure);
        }
        MailDraft draft{{account->displayName, account->sender}, recipients, subject, body, {}};
        const MailSendResult unreadable = LoadAttachments(paths, draft.attachments);
        if (!unreadable.ok()) return ReportMailFailure(unreadable);
        const QString password =
            account->user.isEmpty() ? QString() : secrets_.readSecret(MailPasswordKey(*account)).value_or(QString());
        const SmtpServer server = ServerFor(*account, settings_, password);

        if (showUI) {
            MailComposer composer(std::move(draft), server);
            compose_(composer);
            // The composer has already reported any failure, so its result is passed on as it is.
            return int(composer.result());
        }
        PreparedMail prepared;
        const MailSendResult refused = PrepareMail(draft, prepared);
        if (!refused.ok()) return ReportMailFailure(refused);
        // The lambda refers to locals of this method, so they must live until the worker is done.
        // No cancel flag is passed: this way of sending cannot be cancelled.
        const MailSendResult sent = RunOnWorkerThread([&] {
            return SendSmtpBlocking(server, prepared.envelopeFrom, prepared.recipients, prepared.message,
                                    nullptr);
        });
        return sent.ok() ? 0 : ReportMailFailure(sent);
    }();
    // Runs whatever the answer is, after a failure or a cancel too; paths that are no files are
    // passed over.
    if (deleteAttachments)
        for (const QString& path : paths)
            if (QFileInfo(path).isFile()) QFile::remove(path);
    return answer;
}

}  // namespace velmarp
