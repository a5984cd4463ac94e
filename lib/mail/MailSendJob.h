#pragma once
// Sends one prepared message on a worker thread; the result comes back by the
// finished signal on the thread that owns the job. Cancel stops it.

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

#include "mail/MailDraft.h"

namespace velmarp {

class MailSendJob : public QObject {
    Q_OBJECT
public:
    MailSendJob(SmtpServer server, PreparedMail mail, QObject* parent = nullptr);
    // A job still running is cancelled and waited for.
    ~MailSendJob() override;

    void start();
    void cancel() { cancel_ = true; }
    bool running() const { return thread_ && !done_; }

signals:
    void finished(const velmarp::MailSendResult& result);

private:
    SmtpServer server_;
    PreparedMail mail_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> cancel_{false};
    bool done_ = false;
    MailSendResult result_;
};

}  // namespace velmarp
