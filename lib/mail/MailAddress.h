#pragma once
// Recipients as users write them: addresses separated by ";" or ",", each a
// bare address or a name followed by the address in angle brackets. Nothing
// that could end a header line or a protocol command gets through.

#include <QString>
#include <vector>

namespace velmarp {

struct MailAddress {
    QString name;     // may be empty
    QString address;  // local@domain
};

struct RecipientList {
    std::vector<MailAddress> addresses;
    QString error;  // Italian, naming the refused text; empty when all are valid
    bool ok() const { return error.isEmpty(); }
};

RecipientList ParseRecipients(const QString& text);

// One address without spaces, controls, brackets or quotes, with one "@"
// between a local part and a domain.
bool IsPlainMailAddress(const QString& address);

// True when the text holds a carriage return or a line feed.
bool HasLineBreak(const QString& text);

}  // namespace velmarp
