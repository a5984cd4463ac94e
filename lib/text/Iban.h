#pragma once
// The IBAN of a bank account, checked, wherever the program writes one (the
// payment block of an e-invoice, the bank lines of a reminder letter). Bank
// records keep only the IBAN's first characters (country and check digits);
// the rest is made of the CIN, the bank's ABI and CAB codes and the account
// number.

#include <QString>

namespace velmarp {

// The parts of a bank account as stored.
struct IbanParts {
    QString prefix;  // country and check digits, "IT60"
    QString cin;
    QString abi;
    QString cab;
    QString account;
};

// The IBAN the parts make: the account alone when it is itself a whole IBAN
// that checks; else the prefix, CIN, ABI, CAB and the account, an Italian
// account brought to its twelve characters with leading zeros. Empty when a
// part is missing or the result is not a valid IBAN (its form or its check
// digits).
QString ComposeIban(const IbanParts& parts);

// Whether the parts name an account at all (its prefix, CIN or number): a
// bank known by its ABI and CAB alone does not.
bool NamesAnAccount(const IbanParts& parts);

// Whether `iban` has an IBAN's form and its check digits are right.
bool IsValidIban(const QString& iban);

}  // namespace velmarp
