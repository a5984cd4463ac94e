#include <gtest/gtest.h>

#include "core/FixedDecimal.h"

using namespace velmarp;

TEST(FixedDecimal, ParsesAndFormatsBothForms) {
    struct Case { const char* text; bool italian; int64_t units; const char* machine; const char* shown; };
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
    for (const char* bad : {"", "-", "abc", "1,2", "1.2.3", "12a", "0.00001"})
        EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
    // Thousands points only between groups of three, one decimal comma.
    for (const char* bad : {"1.2.3", "1.23,4", "12.34.567", "1.234.", "1,234.5", "1,2,3", "nan", "1e5"})
        EXPECT_FALSE(Money::parseItalian(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(Money::parseItalian(QStringLiteral("-12.345.678"))->toString(), "-12345678");
    EXPECT_EQ(Money::parse("0.00005", Rounding::HalfUp)->units(), 1);
    EXPECT_EQ(Money::parse("-0.00005", Rounding::HalfUp)->units(), -1);
    EXPECT_EQ(Money::parse("0.000050000000000000000001", Rounding::Down)->units(), 0);
    EXPECT_EQ(Money::parse("0.000000000000000000000001", Rounding::Up)->units(), 1);
}

TEST(FixedDecimal, RoundsInEveryNamedMode) {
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
    EXPECT_EQ(multiply<4>(taxable, rate, Rounding::HalfUp).rounded(2, Rounding::HalfUp).toString(), "271.6");
    EXPECT_EQ((divide<4>(*Money::parse("100"), *Decimal8::parse("3"), Rounding::HalfUp)).toString(), "33.3333");
    EXPECT_THROW((Money::fromUnits(INT64_MAX) + Money::fromUnits(1)), std::overflow_error);
}
