/*
 * Checks a draft and turns it into envelope addresses and message bytes. The checks come before
 * the first write to out, so a refusal leaves out as it was.
 */
#include "mail/MailDraft.h"

#include "core/Clock.h"
#include "mail/MailErrors.h"

namespace velmarp {

MailSendResult PrepareMail(const MailDraft& draft, PreparedMail& out) {
    const RecipientList to = ParseRecipients(draft.recipients);
    if (!to.ok()) return {ErrMailBadRecipient, to.error};
    // A line break would end the subject's header line, and the rest would be read as further
    // headers.
    if (HasLineBreak(draft.subject))
        return {ErrMailInvalidMessage,
                QStringLiteral("L'oggetto del messaggio non può contenere ritorni a capo.")};
    if (!IsPlainMailAddress(draft.from.address) || HasLineBreak(draft.from.name))
        return {ErrMailFailure, QStringLiteral("Indirizzo del mittente non valido: '") +
                                    draft.from.address + QStringLiteral("'.")};

    const OutgoingMail mail{draft.from, to.addresses, draft.subject, draft.body, draft.attachments};
    out.envelopeFrom = draft.from.address;
    // The loop below appends, so addresses from an earlier use of out must go first.
    out.recipients.clear();
    for (const MailAddress& a : to.addresses) out.recipients << a.address;
    out.message = BuildMimeMessage(mail, Now(), NewMimeIds(draft.from.address));
    return {};
}

}  // namespace velmarp
