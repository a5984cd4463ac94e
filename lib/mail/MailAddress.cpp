/*
 * Turns the recipient text a user typed into a list of addresses or into one error text.
 * ParseRecipients rejects line breaks first, lets SplitRecipients cut the text, separates name
 * from address in each piece and passes the address to IsPlainMailAddress. The first bad piece
 * stops the work; addresses found before it stay in the list, so callers must ask ok() before
 * using them.
 */
#include "mail/MailAddress.h"

namespace velmarp {

namespace {

// Splits at ";" or "," outside double quotes ("Rossi, Mario" <m@x.it> stays whole).
QStringList SplitRecipients(const QString& text) {
    QStringList items;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        // An unclosed quote keeps the rest of the text in one piece; the leftover quote then makes
        // ParseRecipients refuse that piece.
        if (!quoted && (c == QLatin1Char(';') || c == QLatin1Char(','))) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    items << current;
    return items;
}

QString Refused(const QString& item) {
    return QStringLiteral("Indirizzo e-mail del destinatario non valido: '") + item.trimmed() +
           QStringLiteral("'.");
}

}  // namespace

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool IsPlainMailAddress(const QString& address) {
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // The first test covers both a missing "@" (-1) and an empty local part (0).
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F) return false;
        if (QStringLiteral("<>()[]\\\",;:").contains(c)) return false;
    }
    return !address.mid(at + 1).startsWith(QLatin1Char('.')) &&
           !address.endsWith(QLatin1Char('.'));
}

RecipientList ParseRecipients(const QString& text) {
    RecipientList list;
    // Must look at the untrimmed text, since trimming would silently remove a break at the edge of
    // a piece.
    if (HasLineBreak(text)) {
        list.error = QStringLiteral("Il destinatario non può contenere ritorni a capo.");
        return list;
    }
    for (const QString& raw : SplitRecipients(text)) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        MailAddress address;
        const qsizetype open = item.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && item.endsWith(QLatin1Char('>'))) {
            address.address = item.mid(open + 1, item.size() - open - 2).trimmed();
            address.name = item.left(open).trimmed();
            if (address.name.size() >= 2 && address.name.startsWith(QLatin1Char('"')) &&
                address.name.endsWith(QLatin1Char('"')))
                address.name = address.name.mid(1, address.name.size() - 2);
            if (address.name.contains(QLatin1Char('"'))) {
                list.error = Refused(item);
                return list;
            }
        } else {
            address.address = item;
        }
        if (!IsPlainMailAddress(address.address)) {
            list.error = Refused(item);
            return list;
        }
        list.addresses.push_back(address);
    }
    if (list.addresses.empty())
        list.error = QStringLiteral("Indicare almeno un destinatario del messaggio.");
    return list;
}

}  // namespace velmarp
