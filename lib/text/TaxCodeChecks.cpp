/*
 * Tests Italian tax numbers by their form and check character alone. Both checks drop trailing
 * blanks and refuse a wrong length or character before summing, because the summing takes each
 * character as a digit or capital letter without testing it. An 11-character fiscal code is handed
 * to the VAT number check.
 */
#include "text/TaxCodeChecks.h"

namespace velmarp {

namespace {

QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
    return text.left(end);
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isLetter(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

// The number of the digits from `from` (0-based) of length `count`; -1 when one is no digit.
int digitsValue(const QString& text, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        if (!isDigit(text[i])) return -1;
        value = value * 10 + (text[i].unicode() - '0');
    }
    return value;
}

// The value of a character in an odd position of the fiscal code (1st, 3rd ...).
int oddValue(QChar c) {
    // Digits share the first ten entries with A to J, so 0 and A both count 1; other characters
    // would index outside the table.
    static constexpr int kByLetter[26] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                          20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};
    return isDigit(c) ? kByLetter[c.unicode() - '0'] : kByLetter[c.unicode() - 'A'];
}

int evenValue(QChar c) { return isDigit(c) ? c.unicode() - '0' : c.unicode() - 'A'; }

}  // namespace

bool CheckDigitPIVA(const QString& text) {
    const QString number = withoutTrailingBlanks(text);
    if (number.size() != 11) return false;
    const int first = digitsValue(number, 0, 7);
    const int office = digitsValue(number, 7, 3);
    if (first < 0 || office < 0 || !isDigit(number[10])) return false;
    if (first == 0 && (office == 0 || office > 95)) return false;
    int total = 0;
    for (int i = 0; i < 10; ++i) {
        const int digit = number[i].unicode() - '0';
        // i counts from 0, so the 2nd, 4th ... digits are doubled; a two-digit double counts as
        // the sum of its digits: 7 gives 14, then 5.
        if (i % 2 == 0) {
            total += digit;
        } else {
            const int twice = digit * 2;
            total += twice >= 10 ? twice - 9 : twice;
        }
    }
    // The outer remainder turns 10 into 0: a total of 43 asks for 7, a total of 40 for 0.
    const int check = (10 - total % 10) % 10;
    return check == number[10].unicode() - '0';
}

bool CheckDigitCodFis(const QString& text) {
    // Upper-casing comes first because isLetter accepts capitals only, and because it can change
    // the length tested below.
    const QString code = withoutTrailingBlanks(text.toUpper());
    if (code.size() == 11) return CheckDigitPIVA(code);
    if (code.size() != 16) return false;
    for (int i = 0; i < 6; ++i)
        if (!isLetter(code[i])) return false;
    if (digitsValue(code, 6, 2) < 0) return false;  // any year, "00" included
    if (!isLetter(code[8])) return false;
    const int day = digitsValue(code, 9, 2);
    if (!((day >= 1 && day <= 31) || (day >= 41 && day <= 71))) return false;
    if (!isLetter(code[11])) return false;
    if (digitsValue(code, 12, 3) <= 0) return false;
    int total = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = code[i];
        total += i % 2 == 0 ? oddValue(c) : evenValue(c);
    }
    // A total of 27 leaves 1, the letter B.
    return code[15] == QChar(char16_t('A' + total % 26));
}

}  // namespace velmarp
