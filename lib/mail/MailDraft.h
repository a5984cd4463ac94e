#pragma once
// A message as the user or a caller gives it (recipients as typed), and its
// check and conversion into what the server receives.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "mail/MimeMessage.h"
#include "mail/SmtpSender.h"

namespace velmarp {

struct MailDraft {
    MailAddress from;
    QString recipients;  // ";" or "," separated
    QString subject;
    QString body;
    std::vector<MailAttachment> attachments;
};

struct PreparedMail {
    QString envelopeFrom;
    QStringList recipients;  // bare addresses
    QByteArray message;
};

// Refuses bad recipients (ErrMailBadRecipient) and a subject with a line
// break (ErrMailInvalidMessage); otherwise writes the message, dated now.
MailSendResult PrepareMail(const MailDraft& draft, PreparedMail& out);

}  // namespace velmarp
