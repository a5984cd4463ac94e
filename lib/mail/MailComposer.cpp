/*
 * Runs one compose session: send() checks the draft, hands it to a worker job and returns;
 * sendFinished() takes the outcome later and either ends the session or leaves it open for another
 * try.
 */
#include "mail/MailComposer.h"

#include "mail/MailErrors.h"
#include "mail/MailFailureReport.h"
#include "mail/MailSendJob.h"

namespace velmarp {

MailComposer::MailComposer(MailDraft draft, SmtpServer server, QObject* parent)
    : QObject(parent), draft_(std::move(draft)), server_(std::move(server)), result_(ErrMailCancelled) {}

MailComposer::~MailComposer() = default;

QStringList MailComposer::attachmentNames() const {
    QStringList names;
    for (const MailAttachment& a : draft_.attachments) names << a.fileName;
    return names;
}

bool MailComposer::sending() const { return job_ && job_->running(); }

void MailComposer::send() {
    // Prevents a second job beside a running one, and a second copy of a message already sent.
    if (sending() || result_ == 0) return;
    PreparedMail prepared;
    const MailSendResult refused = PrepareMail(draft_, prepared);
    if (!refused.ok()) {
        ReportMailFailure(refused);
        return;
    }
    job_ = std::make_unique<MailSendJob>(server_, std::move(prepared));
    connect(job_.get(), &MailSendJob::finished, this, &MailComposer::sendFinished);
    job_->start();
    emit sendingChanged(true);
}

void MailComposer::sendFinished(const MailSendResult& outcome) {
    emit sendingChanged(false);
    if (outcome.ok()) {
        // A message that went out before a cancel took effect still counts as sent.
        result_ = 0;
        emit done();
        return;
    }
    if (!closing_ && outcome.number != ErrMailCancelled)
        ReportMailFailure(outcome);
    // A failure while closing is not shown, but done must still follow or the window would stay
    // open.
    if (closing_) emit done();
}

void MailComposer::close() {
    closing_ = true;
    if (sending()) {
        job_->cancel();  // done follows when the worker has stopped
        return;
    }
    emit done();
}

}  // namespace velmarp
