#pragma once
// Writes a message in Internet mail format (RFC 5322 with MIME): headers in
// UTF-8 encoded words (RFC 2047), Date and Message-ID, the text as a UTF-8
// part and each attachment as a base64 part whose file name keeps its accents
// (RFC 2231). Lines end in CR LF and none is longer than 78 characters.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "mail/MailAddress.h"

namespace velmarp {

struct MailAttachment {
    QString fileName;  // without folder
    QByteArray data;
    QByteArray contentType;  // e.g. "application/pdf"
};

struct OutgoingMail {
    MailAddress from;
    std::vector<MailAddress> to;
    QString subject;
    QString body;
    std::vector<MailAttachment> attachments;
};

// The parts of a message that must differ between messages.
struct MimeIds {
    QByteArray boundary;
    QByteArray messageId;  // without angle brackets
};

// Fresh random identifiers; the message id ends with the sender's domain.
MimeIds NewMimeIds(const QString& senderAddress);

// `localNow` is the local wall-clock time of sending (core/Clock.h); the
// header gets this machine's offset from UTC at that time.
QByteArray BuildMimeMessage(const OutgoingMail& mail, const QDateTime& localNow, const MimeIds& ids);

// A header value as encoded words where it needs them; `used` is the length
// of the header name and colon already on the line.
QByteArray EncodeHeaderText(const QString& text, int used);
// "Mon, 15 Jan 2024 10:30:00 +0100".
QByteArray MailDateText(const QDateTime& localNow);

}  // namespace velmarp
