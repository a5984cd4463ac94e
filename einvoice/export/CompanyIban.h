#pragma once
// The IBAN of the company's own bank, as the payment block of an e-invoice
// writes it. The company record keeps only its first characters (country and
// check digits); the rest is made of the CIN, the bank's ABI and CAB codes
// and the account number.

#include <QString>

namespace velmarp {

// The parts of the company's bank details as stored.
struct IbanParts {
    QString prefix;  // country and check digits, "IT60"
    QString cin;
    QString abi;
    QString cab;
    QString account;
};

// The IBAN made of the parts, an Italian account number brought to its
// twelve characters with leading zeros; empty when a part is missing or the
// result is not a valid IBAN (its form or its check digits).
QString ComposeIban(const IbanParts& parts);

// Whether `iban` has an IBAN's form and its check digits are right.
bool IsValidIban(const QString& iban);

}  // namespace velmarp
