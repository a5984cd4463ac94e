#pragma once
// A sending that failed, shown to the user under "Invio automatico E-mail":
// what happened in words first (the description's own technical detail
// after them), the error number last.

#include "mail/SmtpSender.h"

namespace velmarp {

// Shows the failure; answers its number. A cancelled sending and a missing
// attachment keep the fixed words of the error reporter.
int ReportMailFailure(const MailSendResult& failure);

}  // namespace velmarp
