/*
 * Builds an IBAN from stored parts and checks form, Italian length and check digits. ComposeIban
 * returns either an empty text or a string that IsValidIban has accepted, whether that is the
 * account alone or the joined parts.
 */
#include "text/Iban.h"

#include <QRegularExpression>

namespace velmarp {
namespace {

// The account number of an Italian BBAN, and the whole Italian IBAN.
constexpr int kItalianAccountLength = 12;
constexpr int kItalianIbanLength = 27;

}  // namespace

bool IsValidIban(const QString& iban) {
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!form.match(iban).hasMatch()) return false;
    if (iban.startsWith(QLatin1String("IT")) && iban.size() != kItalianIbanLength) return false;
    // ISO 13616: the country and check digits move to the end, letters become
    // 10..35, and the number is 1 modulo 97.
    const QString moved = iban.mid(4) + iban.left(4);
    int remainder = 0;
    for (const QChar c : moved) {
        const int value = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
        // A letter adds two decimal digits, hence the factor 100. Reducing at each step keeps the
        // number small, at most 96 * 100 + 35 before the remainder, where the full number would
        // fit no integer type.
        remainder = value >= 10 ? (remainder * 100 + value) % 97 : (remainder * 10 + value) % 97;
    }
    return remainder == 1;
}

bool NamesAnAccount(const IbanParts& parts) {
    return !parts.prefix.trimmed().isEmpty() || !parts.cin.trimmed().isEmpty() || !parts.account.trimmed().isEmpty();
}

QString ComposeIban(const IbanParts& parts) {
    const QString prefix = parts.prefix.trimmed().toUpper();
    const QString cin = parts.cin.trimmed().toUpper();
    const QString abi = parts.abi.trimmed();
    const QString cab = parts.cab.trimmed();
    QString account = parts.account.trimmed().toUpper();
    account.remove(QLatin1Char(' '));
    // Tested before the missing-part check, since an account holding a whole IBAN needs none of
    // the other parts.
    if (IsValidIban(account)) return account;
    if (prefix.isEmpty() || cin.isEmpty() || abi.isEmpty() || cab.isEmpty() || account.isEmpty()) return QString();
    // With "IT60", one CIN character and five digits each for ABI and CAB, account "123456"
    // becomes "000000123456" and the total is 27.
    if (prefix.startsWith(QLatin1String("IT")) && account.size() < kItalianAccountLength)
        account = account.rightJustified(kItalianAccountLength, QLatin1Char('0'));
    const QString iban = prefix + cin + abi + cab + account;
    return IsValidIban(iban) ? iban : QString();
}

}  // namespace velmarp
