#include <gtest/gtest.h>

#include "text/TaxCodeChecks.h"

using namespace velmarp;

TEST(TaxCodeChecks, VatNumbers) {
    const struct {
        const char* number;
        bool valid;
    } cases[] = {
        {"01234567897", true},
        {"12345678903", true},
        {"12345678903   ", true},  // trailing blanks ignored
        {"12345678904", false},    // wrong check digit
        {"1234567890", false},     // too short
        {"123456789031", false},   // too long
        {" 1234567890", false},    // a leading blank is no digit
        {"1234567890A", false},
        {"00000000018", true},     // office 001
        {"00000000950", true},     // office 095
        {"00000000968", false},    // office 096 with no taxpayer digits
        {"00000000000", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckDigitPIVA(QString::fromLatin1(c.number)), c.valid) << c.number;
}

TEST(TaxCodeChecks, FiscalCodes) {
    const struct {
        const char* code;
        bool valid;
    } cases[] = {
        {"RSSMRA85T10A562S", true},
        {"rssmra85t10a562s", true},   // upper-cased first
        {"BNCLRA80A41H501D", true},   // a woman: day + 40
        {"RSSMRA00T10A562V", true},   // born in a year ending in 00
        {"RSSMRA85T10A562T", false},  // wrong check letter
        {"RSSMRA85T35A562G", false},  // day 35, even with its own check letter
        {"RSSMRA85T10A000W", false},  // town number 000
        {"RSSMRA8LT10A562S", false},  // substitution letter in the year
        {"RSSMR185T10A562S", false},  // digit among the name letters
        {"RSSMRA85T10A562", false},   // 15 characters
        {"12345678903", true},        // a company: tested as a VAT number
        {"12345678904", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckDigitCodFis(QString::fromLatin1(c.code)), c.valid) << c.code;
}
