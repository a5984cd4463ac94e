#pragma once
// The error numbers of sending mail, in the numbering of the mail sessions
// the error reporter knows; each failure carries its own description.

#include <QString>

#include "errors/ErrorNumbers.h"

namespace velmarp {

// ErrMailCancelled (32001) and ErrMailAttachmentMissing (32011) come from errors/ErrorNumbers.h.
// The server could not be reached or refused the message; also: no account set up.
inline constexpr long ErrMailFailure = 32002;
// The server refused the account's user name or password.
inline constexpr long ErrMailLoginFailed = 32003;
// A recipient is not a valid address (or there is none).
inline constexpr long ErrMailBadRecipient = 32014;
// The message cannot be written as given (a line break in the subject).
inline constexpr long ErrMailInvalidMessage = 32017;

// An account with a password on a server reached without TLS (other than the loopback).
inline const QString kMailPasswordNotEncrypted =
    QStringLiteral("Il server di posta non offre una connessione cifrata: la password non viene inviata.");

// The title under which mail errors are shown.
inline const char* const kMailErrorTitle = "Invio automatico E-mail";

}  // namespace velmarp
