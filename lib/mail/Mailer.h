#pragma once
// Sending documents and reports by e-mail over SMTP, from the account that
// matches the sender address (else the first account set up), optionally
// through the compose window first.

#include <QString>
#include <functional>

#include "mail/MailSettings.h"

namespace velmarp {

class MailComposer;
class SecretStore;

class Mailer {
public:
    // Shows the composer to the user and returns when it is done.
    using ComposeHandler = std::function<void(MailComposer&)>;

    // The secret store gives the accounts' passwords; it must outlive the mailer.
    Mailer(MailSettings settings, SecretStore& secrets);

    // The accounts as the user has just set them.
    void setSettings(MailSettings settings) { settings_ = std::move(settings); }
    const MailSettings& settings() const { return settings_; }

    // Replaces the compose window (the default is MailComposeDialog).
    void setComposeHandler(ComposeHandler handler) { compose_ = std::move(handler); }

    // Sends (or with showUI offers in the compose window) a message with the
    // ";"-separated attachments; a missing one is skipped after telling the
    // user. Answers 0 when sent, ErrMailCancelled when the window was closed
    // without sending, else the error number, already reported. With
    // deleteAttachments the listed files that exist are deleted in every case.
    int SendMailOutlook(const QString& sender, const QString& recipients, const QString& subject,
                        const QString& body, const QString& attachments, bool deleteAttachments,
                        bool showUI);

private:
    MailSettings settings_;
    SecretStore& secrets_;
    ComposeHandler compose_;
};

}  // namespace velmarp
