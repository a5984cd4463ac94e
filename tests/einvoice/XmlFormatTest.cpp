/*
 * Checks the text that amounts and dates take on their way into XML: a table of values goes
 * through the number formatter at two or eight decimals, and two dates go through the date
 * formatter.
 */
#include <gtest/gtest.h>

#include "FatturaTestData.h"
#include "XmlFormat.h"

namespace velmarp::test {
namespace {

TEST(XmlFormatTest, NumbersKeepTwoDecimalsAndAtMostTheAskedOnes) {
    using D9 = FixedDecimal<9>;
    // Two decimals are the floor and r.decimals the ceiling: 5 at eight gives 5.00, 0.123456789
    // gives 0.12345679. Halves go away from zero, so -1234.565 becomes -1234.57.
    struct Row {
        const char* value;
        int decimals;
        const char* expected;
    } rows[] = {
        {"5", 2, "5.00"},          {"5", 8, "5.00"},
        {"1.5", 8, "1.50"},        {"0.123456789", 8, "0.12345679"},
        {"1234.567", 2, "1234.57"}, {"-1234.565", 2, "-1234.57"},
        {"2.2", 8, "2.20"},        {"10.123456789", 8, "10.12345679"},
        {"0.004", 2, "0.00"},      {"-0.00000001", 8, "-0.00000001"},
        {"99999999.125", 2, "99999999.13"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(FormatNumeroXml(*D9::parse(r.value), r.decimals), r.expected);
    }
    EXPECT_EQ(FormatNumeroXml(M("1220.5"), 8), "1220.50");
    EXPECT_EQ(FormatNumeroXml(M("-0.0050"), 2), "-0.01");
}

TEST(XmlFormatTest, DatesAreIsoWithFourDigitYears) {
    EXPECT_EQ(FormatDataXml(QDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(FormatDataXml(QDate(1899, 12, 30)), "1899-12-30");
}

}  // namespace
}  // namespace velmarp::test
