/*
 * Pins down the fixed-point numbers: reading them from machine and from Italian text, writing them
 * back, rounding, and exact multiplication and division. The tests work from tables or literals
 * and hold no shared state. Money keeps four decimals and Decimal8 eight, both as whole units, so
 * the results are compared exactly, as text or as units. Parsing gives an empty optional for text
 * it refuses, which is why the tables test has_value before they look inside.
 */
#include <gtest/gtest.h>

#include "core/FixedDecimal.h"

using namespace velmarp;

TEST(FixedDecimal, ParsesAndFormatsBothForms) {
    struct Case { const char* text; bool italian; int64_t units; const char* machine; const char* shown; };
    // Units are ten-thousandths: 1234.5 is 12345000. The shown form is cut to two decimals, and
    // -0.0001, which rounds to nothing there, must lose its minus sign as well.
    const Case cases[] = {
        {"1234.5", false, 12345000, "1234.5", "1.234,50"},
        {"-0.0001", false, -1, "-0.0001", "0,00"},
        {"1.234.567,891", true, 12345678910, "1234567.891", "1.234.567,89"},
        {"12,5", true, 125000, "12.5", "12,50"},
        {"12.5", true, 125000, "12.5", "12,50"},
        {"7", false, 70000, "7", "7,00"},
    };
    for (const auto& c : cases) {
        auto m = c.italian ? Money::parseItalian(QString::fromLatin1(c.text)) : Money::parse(c.text);
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->units(), c.units) << c.text;
        EXPECT_EQ(m->toString(), c.machine) << c.text;
        EXPECT_EQ(m->toItalian(2).toStdString(), c.shown) << c.text;
    }
}

TEST(FixedDecimal, RefusesNonNumbersAndExcessDecimals) {
    // The last text is a plain number, refused because it has five decimals and no rounding was
    // named; the same kind of input passes below once a mode is given.
    for (const char* bad : {"", "-", "abc", "1,2", "1.2.3", "12a", "0.00001"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
    EXPECT_EQ(Money::parse("0.00005", Rounding::HalfUp)->units(), 1);
    // HalfUp sends a half away from zero, so the negative half ends at -1 unit and not at 0.
    EXPECT_EQ(Money::parse("-0.00005", Rounding::HalfUp)->units(), -1);
    EXPECT_EQ(Money::parse("0.000050000000000000000001", Rounding::Down)->units(), 0);
    // The one digit that counts lies far beyond the fourth decimal, so the parser has to remember
    // that something nonzero was dropped; Up then gives a whole unit.
    EXPECT_EQ(Money::parse("0.000000000000000000000001", Rounding::Up)->units(), 1);
}

// A number as an Italian office types it, read alike by every kind of value:
// points between groups of three are thousands points, a comma is the
// decimal point, a lone point followed by one, two, or four or more digits
// is a decimal point; anything else is no number (empty).
TEST(FixedDecimal, ReadsTypedNumbersByOneRule) {
    struct Case {
        const char* typed;
        const char* value;  // machine form; nullptr: refused
    };
    const Case cases[] = {
        {"1.250", "1250"},
        {"1.500", "1500"},
        {"1.500.000", "1500000"},
        {"-12.345.678", "-12345678"},
        {"1.250,5", "1250.5"},
        {"1.500,00", "1500"},
        {"1.234.567,891", "1234567.891"},
        {"12,5", "12.5"},
        {"1250", "1250"},
        {"12.5", "12.5"},
        {"12.50", "12.5"},
        {"0.1234", "0.1234"},
        {"1.2345", "1.2345"},
        {"1234.5", "1234.5"},
        {"0.125", "0.125"},  // no grouping writes a whole part of zero
        {".5", "0.5"},
        {",5", "0.5"},
        {"+3", "3"},
        {" 7 ", "7"},
        {"1.25.0", nullptr},
        {"1,2,3", nullptr},
        {"1234.567", nullptr},  // three decimals or a misplaced group: said neither way
        {"012.500", nullptr},
        {"1.2.3", nullptr},
        {"1.23,4", nullptr},
        {"12.34.567", nullptr},
        {"0.250,5", nullptr},
        {"1.234.", nullptr},
        {"1234.", nullptr},
        {"1,234.5", nullptr},
        {"-", nullptr},
        {"", nullptr},
        {"abc", nullptr},
        {"nan", nullptr},
        {"1e5", nullptr},
        {"1 250", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        const auto decimal = Decimal8::parseItalian(typed);
        const auto money = Money::parseItalian(typed, Rounding::HalfUp);
        // No decimals at all: 12,5 becomes 13 by HalfUp, while the rule on which texts are numbers
        // stays the same as for the other two types.
        const auto whole = FixedDecimal<0>::parseItalian(typed, Rounding::HalfUp);
        if (!c.value) {
            EXPECT_FALSE(decimal.has_value());
            EXPECT_FALSE(money.has_value());
            EXPECT_FALSE(whole.has_value());
            continue;
        }
        ASSERT_TRUE(decimal && money && whole);
        EXPECT_EQ(decimal->toString(), c.value);
        // The same text as for Decimal8 is right because no accepted row has more than four
        // decimals.
        EXPECT_EQ(money->toString(), c.value);
        EXPECT_EQ(*whole, Decimal8::parse(c.value)->to<0>(Rounding::HalfUp));
    }
}

TEST(FixedDecimal, RoundsInEveryNamedMode) {
    // A negative half tells the modes apart: Up goes toward plus infinity (-2.34), Down toward
    // minus infinity (-2.35), HalfUp away from zero, and HalfEven to the even digit 4.
    const Money v = *Money::parse("-2.345");
    EXPECT_EQ(v.rounded(2, Rounding::HalfUp).toString(), "-2.35");
    EXPECT_EQ(v.rounded(2, Rounding::HalfEven).toString(), "-2.34");
    EXPECT_EQ(v.rounded(2, Rounding::Up).toString(), "-2.34");
    EXPECT_EQ(v.rounded(2, Rounding::Down).toString(), "-2.35");
    EXPECT_EQ(v.rounded(2, Rounding::TowardZero).toString(), "-2.34");
}

TEST(FixedDecimal, MultipliesAndDividesExactly) {
    const Money price = *Money::parse("0.1");
    const Decimal8 qty = *Decimal8::parse("3");
    EXPECT_EQ(multiply<4>(price, qty, Rounding::HalfUp).toString(), "0.3");
    const Money taxable = *Money::parse("1234.56");
    const Decimal8 rate = *Decimal8::parse("0.22");
    // The exact product is 271.6032; at two decimals it is 271.60, written without the trailing
    // zero.
    EXPECT_EQ(multiply<4>(taxable, rate, Rounding::HalfUp).rounded(2, Rounding::HalfUp).toString(), "271.6");
    EXPECT_EQ((divide<4>(*Money::parse("100"), *Decimal8::parse("3"), Rounding::HalfUp)).toString(), "33.3333");
    // One unit past the largest 64-bit value must throw instead of wrapping round to a negative
    // amount.
    EXPECT_THROW((Money::fromUnits(INT64_MAX) + Money::fromUnits(1)), std::overflow_error);
}
