#pragma once
// Check digits of the Italian tax numbers: the VAT number (partita IVA, 11
// digits) and the fiscal code (codice fiscale: 16 characters for a person,
// 11 digits for a company).

#include <QString>

namespace velmarp {

// Eleven digits (trailing blanks ignored) whose last one is the check digit of
// the first ten; a number whose first seven digits are all 0 with an office
// code (digits 8 to 10) of 0 or above 95 is refused.
bool CheckDigitPIVA(const QString& text);

// An 11-character text is tested as a VAT number. Otherwise, upper-cased:
// six letters, the two digits of the year, the month letter, the day (1 to
// 31, or 41 to 71 for women), a letter, three digits other than 000 and the
// check letter. Substitution letters for digits are not accepted.
bool CheckDigitCodFis(const QString& text);

}  // namespace velmarp
