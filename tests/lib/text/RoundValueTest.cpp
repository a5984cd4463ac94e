/*
 * Checks rounding of doubles, Money, Decimal8 and Value against worked results, then against plain
 * integer arithmetic over a grid. The expected numbers follow one model: take the floor in steps
 * of the last kept decimal, then let the mode and the remaining fraction decide whether to go one
 * step up. Mode 0 goes up from a half, mode 1 on a fraction that is left, mode 2 stays on the
 * floor, and mode 5 rounds to the nearest step and then lifts the last digit to 5 or 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Value.h"
#include "text/RoundValue.h"

using namespace velmarp;

namespace {
struct RoundCase {
    double value;
    int decimals;
    int mode;
    double expected;
};

// The parse result is dereferenced unchecked, so pass only literals that parse; the same holds for
// money().
Decimal8 dec(const char* text) { return *Decimal8::parse(text); }
Money money(const char* text) { return *Money::parse(text); }
}  // namespace

// Halves go towards plus infinity in mode 0, so 2.345 gives 2.35 but -2.345 gives -2.34. In mode
// 5, 1.236 first becomes 124 hundredths, whose last digit 4 is lifted to 5, giving 1.25; 1.27 has
// last digit 7 and goes on to 1.30, while 1.20 stays.
TEST(RoundValue, WorkedCases) {
    const RoundCase cases[] = {
        {2.345, 2, 0, 2.35},   {2.344, 2, 0, 2.34},    {1.005, 2, 0, 1.01},  {-2.345, 2, 0, -2.34},
        {2.5, 0, 0, 3},        {-2.5, 0, 0, -2},       {2.341, 2, 1, 2.35},  {2.340001, 2, 1, 2.35},
        {2.3400001, 2, 1, 2.34}, {7, 2, 1, 7},         {2.349, 2, 2, 2.34},  {-2.341, 2, 2, -2.35},
        {1.234, 2, 5, 1.25},   {1.236, 2, 5, 1.25},    {1.27, 2, 5, 1.30},   {12.3, 0, 5, 15},
        {1.20, 2, 5, 1.20},    {1.21, 2, 5, 1.25},     {1.26, 2, 5, 1.30},   {1.29, 2, 5, 1.30},
        {-2.349, 2, 7, -2.35}, {7.25, 2, 1, 7.25},     {0.0, 2, 1, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundValue(c.value, c.decimals, c.mode), c.expected)
            << c.value << " at " << c.decimals << " mode " << c.mode;
}

// Traced at 2 decimals: 1.0049995 is 100.49995 steps, and its fraction ties between 0.4999 and
// 0.5000, takes the even 0.5000 and goes up to 1.01. 1.0049985 ties between 0.4998 and 0.4999,
// stays at 0.4998 and gives 1.00. For -2.3400001 the floor is -235 with fraction 0.99999, which
// carries to -234 even in mode 2.
TEST(RoundValue, DownwardStepCarriesAndWorksOnExactDigits) {
    // Binary products such as 0.29 * 100 = 28.999999999999996 must not lose a cent.
    const RoundCase cases[] = {
        {0.29, 2, 2, 0.29},       {1.15, 2, 2, 1.15},        {4.35, 2, 2, 4.35},
        {0.57, 2, 2, 0.57},       {-0.29, 2, 2, -0.29},      {1.005, 2, 2, 1.00},
        // A fraction of 0.99995 or more counts as a whole step at 4 places.
        {2.3499996, 2, 2, 2.35},  {-2.3400001, 2, 2, -2.34}, {2.3499996, 2, 1, 2.35},
        {-2.3499996, 2, 1, -2.35}, {-2.3499996, 2, 0, -2.35},
        // The fraction is taken at 4 places half to even.
        {1.0049995, 2, 0, 1.01},  {1.0049985, 2, 0, 1.00},   {1.0000005, 2, 1, 1.00},
        {1.0000015, 2, 1, 1.01},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundValue(c.value, c.decimals, c.mode), c.expected)
            << c.value << " at " << c.decimals << " mode " << c.mode;
}

// Mode 5 works on the magnitude and puts the sign back, unlike mode 0. The value 1.255 tells the
// two apart: 125.5 steps become 126 and then 130, so the negative must give -1.30, whereas a half
// rounded towards plus infinity would end at -1.25.
TEST(RoundValue, ModeFiveOnNegativesMirrorsPositives) {
    EXPECT_EQ(RoundValue(-1.234, 2, 5), -1.25);
    EXPECT_EQ(RoundValue(-1.236, 2, 5), -1.25);
    EXPECT_EQ(RoundValue(-1.27, 2, 5), -1.30);
    EXPECT_EQ(RoundValue(-12.3, 0, 5), -15);
    for (double v : {0.01, 1.255, 3.3333, 9.96, 123.45})
        EXPECT_EQ(RoundValue(-v, 2, 5), -RoundValue(v, 2, 5)) << v;
    EXPECT_EQ(RoundValue(dec("-1.234"), 2, 5), dec("-1.25"));
    EXPECT_EQ(RoundValue(money("-1.234"), 2, 5), money("-1.25"));
}

// Negative decimals round to tens and hundreds: 1250 at -2 is 12.5 steps and gives 1300, while
// -1250 gives -1200. At 2 decimals 5e-300 leaves no fraction at 4 places, so even mode 1 returns
// zero.
TEST(RoundValue, AnyNumberOfDecimals) {
    const RoundCase cases[] = {
        {1.23456789, 6, 0, 1.234568}, {1.23456789, 5, 2, 1.23456}, {0.0000015, 6, 0, 0.000002},
        {1234.5, -2, 0, 1200},        {1234.5, -2, 1, 1300},       {1250, -2, 0, 1300},
        {-1250, -2, 0, -1200},        {123456789.987654, 3, 0, 123456789.988},
        {1e300, 2, 1, 1e300},         {5e-300, 2, 1, 0.0},        {5e-300, 400, 1, 5e-300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundValue(c.value, c.decimals, c.mode), c.expected)
            << c.value << " at " << c.decimals << " mode " << c.mode;
    // More than 15 digits in the whole number: mode 5 still reads the last one.
    EXPECT_EQ(RoundValue(dec("12345678901.23456789"), 7, 5), dec("12345678901.234568"));
    // The scaled number has 18 digits, more than a double can hold exactly, so the fixed types
    // can't take a detour through double here.
    EXPECT_EQ(RoundValue(dec("12345678901.23456789"), 7, 1), dec("12345678901.2345679"));
}

TEST(RoundValue, NoNegativeZeroAndNonNumbers) {
    const double r = RoundValue(-0.001, 2, 0);
    EXPECT_EQ(r, 0.0);
    // Zero and negative zero compare equal, so only the sign bit shows whether a minus survived.
    EXPECT_FALSE(std::signbit(r));
    EXPECT_EQ(RoundValue(std::nan(""), 2, 0), 0.0);
    EXPECT_TRUE(std::isinf(RoundValue(HUGE_VAL, 2, 0)));

    EXPECT_EQ(RoundValue(Value("abc"), 2, 0), Value(0));
    EXPECT_EQ(RoundValue(Value::null(), 2, 0), Value(0));
    EXPECT_EQ(RoundValue(Value(), 2, 0), Value(0));
    EXPECT_EQ(RoundValue(Value(QDate(2024, 1, 1)), 2, 0), Value(0));
}

// Text counts as a number with a decimal comma and comes back as a double, and true counts as -1.
// Text that is no number, null, empty values and dates give 0, as the test above shows.
TEST(RoundValue, ValueKeepsItsKind) {
    EXPECT_EQ(RoundValue(Value(money("2.345")), 2, 0), Value(money("2.35")));
    EXPECT_EQ(RoundValue(Value(dec("0.29")), 2, 2), Value(dec("0.29")));
    EXPECT_EQ(RoundValue(Value(2.345), 2, 0), Value(2.35));
    EXPECT_EQ(RoundValue(Value(1249), -2, 0), Value(1200));
    EXPECT_EQ(RoundValue(Value(1234), 2, 1), Value(1234));
    EXPECT_EQ(RoundValue(Value("1,005"), 2, 0), Value(1.01));
    EXPECT_EQ(RoundValue(Value("1.234,565"), 2, 0), Value(1234.57));
    EXPECT_EQ(RoundValue(Value(true), 0, 0), Value(-1));
}

// The largest Money is 922337203685477.5807; going up to the next whole number would pass the
// 64-bit unit range, so it must throw instead of wrapping.
TEST(RoundValue, FixedTypesRoundExactlyAndRefuseOverflow) {
    EXPECT_EQ(RoundValue(money("2.345"), 2, 0), money("2.35"));
    EXPECT_EQ(RoundValue(money("-2.345"), 2, 0), money("-2.34"));
    EXPECT_EQ(RoundValue(money("2.3401"), 2, 1), money("2.35"));
    EXPECT_EQ(RoundValue(money("1.2345"), 6, 1), money("1.2345"));  // nothing beyond its places
    EXPECT_EQ(RoundValue(dec("2.3400001"), 2, 1), dec("2.34"));     // same 4-place rule as doubles
    EXPECT_EQ(RoundValue(dec("0.12345678"), 7, 0), dec("0.1234568"));
    EXPECT_EQ(RoundValue(dec("1.23456789"), 5, 0), dec("1.23457"));
    EXPECT_THROW(RoundValue(Money::fromUnits(INT64_MAX), 0, 1), std::overflow_error);
}

// Every overload agrees with a plain integer reference over a grid of thousandths.
TEST(RoundValue, OverloadsAgreeWithIntegerReference) {
    // Thousandths leave at most three fraction digits per step, so the 4-place rule can't change a
    // result and is left out here.
    auto reference = [](long k, int decimals, int mode) {  // k thousandths, decimals 0..2
        const long step = decimals == 0 ? 1000 : decimals == 1 ? 100 : 10;
        if (mode == 5 && k < 0) return -[&] {
            long n = (-k) / step, f = (-k) % step;
            if (f * 2 >= step) ++n;
            long d = n % 10;
            if (d >= 1 && d <= 4) n += 5 - d; else if (d >= 6) n += 10 - d;
            return n * step;
        }();
        // Integer division truncates towards zero, so negatives need this form: k = -2345 with
        // step 10 gives -235, leaving f = 5, and mode 0 then moves up to -234.
        long n = k >= 0 ? k / step : -((-k + step - 1) / step);  // floor
        const long f = k - n * step;
        if ((mode == 0 || mode == 5) && f * 2 >= step) ++n;
        if (mode == 1 && f != 0) ++n;
        if (mode == 5) {
            long d = n % 10;
            if (d >= 1 && d <= 4) n += 5 - d; else if (d >= 6) n += 10 - d;
        }
        return n * step;
    };
    // A stride of 7 shares no factor with 10, so every last digit comes up on both sides of zero,
    // exact halves included.
    for (long k = -2600; k <= 2600; k += 7) {
        const double v = double(k) / 1000.0;
        for (int decimals = 0; decimals <= 2; ++decimals)
            for (int mode : {0, 1, 2, 5}) {
                const long expected = reference(k, decimals, mode);
                ASSERT_EQ(RoundValue(v, decimals, mode), double(expected) / 1000.0)
                    << v << " at " << decimals << " mode " << mode;
                // Money holds 10000 units per whole and Decimal8 100000000, hence the factors 10
                // and 100000 from thousandths.
                ASSERT_EQ(RoundValue(Money::fromUnits(k * 10), decimals, mode).units(), expected * 10);
                ASSERT_EQ(RoundValue(Decimal8::fromUnits(k * 100000), decimals, mode).units(),
                          expected * 100000);
            }
    }
}

TEST(SignOf, NegativeIsMinusOneElseOne) {
    EXPECT_EQ(SignOf(-0.5), -1);
    EXPECT_EQ(SignOf(0.0), 1);
    EXPECT_EQ(SignOf(3.0), 1);
    EXPECT_EQ(SignOf(money("-0.0001")), -1);
    EXPECT_EQ(SignOf(Decimal8()), 1);
}
