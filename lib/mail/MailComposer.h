#pragma once
// What the compose window does, apart from the window: the fields the user
// edits, sending on a worker thread with cancel, and the answer. Closing
// without a sent message answers ErrMailCancelled, never success. A refused
// field or a failed send is reported and the window stays open to mend it.

#include <QObject>
#include <QStringList>
#include <memory>

#include "mail/MailDraft.h"

namespace velmarp {

class MailSendJob;

class MailComposer : public QObject {
    Q_OBJECT
public:
    MailComposer(MailDraft draft, SmtpServer server, QObject* parent = nullptr);
    ~MailComposer() override;

    const MailDraft& draft() const { return draft_; }
    void setRecipients(const QString& text) { draft_.recipients = text; }
    void setSubject(const QString& text) { draft_.subject = text; }
    void setBody(const QString& text) { draft_.body = text; }
    QStringList attachmentNames() const;

    bool sending() const;
    // 0 once sent; ErrMailCancelled until then.
    long result() const { return result_; }

    void send();
    // The user closes the window: a send in progress is cancelled first.
    void close();

signals:
    void sendingChanged(bool sending);
    // Sent, or closed without sending: the window goes.
    void done();

private:
    void sendFinished(const MailSendResult& outcome);

    MailDraft draft_;
    SmtpServer server_;
    std::unique_ptr<MailSendJob> job_;
    long result_;
    bool closing_ = false;
};

}  // namespace velmarp
