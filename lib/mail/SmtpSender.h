#pragma once
// Hands a finished message to an SMTP server through libcurl: STARTTLS
// required, implicit TLS or (only when so set up) plain; the certificate is
// verified. Blocking: call it on a worker thread (MailSendJob, RunOnWorkerThread).

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>

#include "mail/MailSettings.h"

namespace velmarp {

struct SmtpServer {
    QString host;
    int port = 587;
    MailTlsMode tls = MailTlsMode::StartTls;
    QString user;
    QString password;
    QString caFile;
    int timeoutSeconds = 60;
};

SmtpServer ServerFor(const MailAccount& account, const MailSettings& settings,
                     const QString& password);

// The outcome of sending: 0, or a mail error number (mail/MailErrors.h) with its description.
struct MailSendResult {
    long number = 0;
    QString description;
    bool ok() const { return number == 0; }
};

MailSendResult SendSmtpBlocking(const SmtpServer& server, const QString& envelopeFrom,
                                const QStringList& recipients, const QByteArray& message,
                                const std::atomic<bool>* cancel);

}  // namespace velmarp
