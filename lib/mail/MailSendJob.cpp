/*
 * Runs one blocking SMTP send on its own thread and announces the outcome on the thread of the
 * job.
 */
#include "mail/MailSendJob.h"

namespace velmarp {

MailSendJob::MailSendJob(SmtpServer server, PreparedMail mail, QObject* parent)
    : QObject(parent), server_(std::move(server)), mail_(std::move(mail)) {}

MailSendJob::~MailSendJob() {
    // The worker uses this object's members, so they must not go before it has ended.
    if (thread_) {
        cancel_ = true;
        thread_->wait();
    }
}

void MailSendJob::start() {
    thread_.reset(QThread::create([this] {
        result_ = SendSmtpBlocking(server_, mail_.envelopeFrom, mail_.recipients, mail_.message, &cancel_);
    }));
    connect(thread_.get(), &QThread::finished, this, [this] {
        // Set before the signal, so that running() is already false for the listeners; the worker
        // has written result_ by now.
        done_ = true;
        emit finished(result_);
    });
    thread_->start();
}

}  // namespace velmarp
