/*
 * Pins the text produced from numbers, dates, booleans, strings and nulls under number, date,
 * text-mask and named formats, with Italian separators and names. Most tests are tables run
 * through one helper that calls FormatAsText. FormatValue starts from text and reads it as a
 * number or date only when the format calls for one, while FormatAs returns a Value and so can
 * hand the input back with its kind unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/LocalDateTime.h"
#include "core/Value.h"
#include "text/ValueFormat.h"

using namespace velmarp;

namespace {
struct FormatCase {
    Value value;
    const char* format;
    const char* expected;  // UTF-8
};

// Formats and results go through UTF-8 because they hold characters such as € and ì. All rows fail
// at the same source line, so the message names the value and the format.
void expectAll(const std::vector<FormatCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(FormatAsText(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << "value " << c.value.toText().toStdString() << " format " << c.format;
}

Money money(const char* text) { return *Money::parse(text); }
Decimal8 dec(const char* text) { return *Decimal8::parse(text); }
}  // namespace

TEST(ValueFormat, NumbersWithItalianSeparators) {
    expectAll({
        {1234.5, "#,##0.00", "1.234,50"},
        {1234.5, "#,0.00", "1.234,50"},
        {1234.5, "€ #,##0.00", "€ 1.234,50"},
        {-1234.5, "€ #,##0.00", "-€ 1.234,50"},
        {money("1234567.891"), "#,##0.00", "1.234.567,89"},
        {dec("0.12345678"), "0.00000000", "0,12345678"},
        {1e20, "#,##0", "100.000.000.000.000.000.000"},
        {0, "#", ""},
        {12.6, "#", "13"},
        {0, "0", "0"},
        {0.5, "#.00", ",50"},
        {5, "0.00####", "5,00"},
        {1.5, "0.00####", "1,50"},
        {5.123456789, "0.00####", "5,123457"},
        {1.005, "0.00", "1,01"},
        {2.675, "0.00", "2,68"},
        {-2.5, "0", "-3"},
        {-0.001, "0.00", "0,00"},
        {0.256, "0.0%", "25,6%"},
        {1234567, "#,##0,", "1.235"},
        {1234567, "0.0,,", "1,2"},
        {1234.5, "0.00E+00", "1,23E+03"},
        {0.00012345, "0.00E-00", "1,23E-04"},
        {9.999, "0.00E+00", "1,00E+01"},
        {5, "\\#0", "#5"},
        {5, "\"N. \"0", "N. 5"},
        {true, "0", "-1"},
        {Value(), "0.00", ""},
    });
}

// Sections apply to positive, negative, zero and null values in that order. An empty negative or
// zero section falls back to the first, which then writes the minus itself. The section is chosen
// before rounding, so 0.001 uses the first one and shows 0,0 instead of "zero".
TEST(ValueFormat, Sections) {
    expectAll({
        {-5, "0.00;(0.00)", "(5,00)"},
        {5, "0.00;(0.00)", "5,00"},
        {0, "0.00;(0.00);\"zero\"", "zero"},
        {-5, "0.00;;\"zero\"", "-5,00"},
        {0, "0.00;(0.00);", "0,00"},
        {Value::null(), "0;-0;0;\"nessuno\"", "nessuno"},
        {Value::null(), "0;-0", ""},
        {0.001, "0.0;-0.0;\"zero\"", "0,0"},
    });
}

// Placeholders fill from the right, and surplus digits go before the first one: 12345678 under
// "00-00" gives 123456-78. A leading "!" fills from the left. Masks of @ pad with blanks, those of
// & do not, and longer text is kept whole. Text that is no number passes a digit mask unchanged,
// and the second section of a text mask serves empty and null values.
TEST(ValueFormat, CodeMasks) {
    expectAll({
        {12, "000000", "000012"},
        {1234567, "000-0000", "123-4567"},
        {12, "000-000", "000-012"},
        {12345678, "00-00", "123456-78"},
        {"12", "000000", "000012"},
        {"0012", "000000", "000012"},
        {"A12", "000000", "A12"},
        {"12", "@@@@@@", "    12"},
        {"12", "!@@@@", "12  "},
        {"abc", "&&&&", "abc"},
        {"123456", "@@@-@@@", "123-456"},
        {"abcdef", "@@@", "abcdef"},
        {"abcdef", "!@@@", "abcdef"},
        {"abc", ">", "ABC"},
        {"ABC", "<", "abc"},
        {"ab", ">@@@@", "  AB"},
        {"", "@;\"vuoto\"", "vuoto"},
        {Value::null(), "@@;\"vuoto\"", "vuoto"},
        {12.5, ">", "12,5"},
    });
    EXPECT_EQ(FormatValue("12", "000000"), "000012");
    EXPECT_EQ(FormatValue("A12", "000000"), "A12");
    EXPECT_EQ(FormatValue("12", ""), "12");
    EXPECT_EQ(FormatValue("1234,5", "#,##0.00"), "1.234,50");
    // A typed number reads as typed numbers do, under a number format only.
    EXPECT_EQ(FormatValue("1.250", "#,##0.00"), "1.250,00");
    EXPECT_EQ(FormatValue("12.50", "#,##0.00"), "12,50");
    EXPECT_EQ(FormatValue("1.500", "General Number"), "1500");
    EXPECT_EQ(FormatValue("1.250", ">"), "1.250");
    EXPECT_EQ(FormatValue("1.25.0", "#,##0.00"), "1.25.0");
    EXPECT_EQ(FormatValue("31/12/2023", "yyyy"), "2023");
    EXPECT_EQ(FormatValue("abc", "dd/mm/yyyy"), "abc");
}

// Names match in any case, and any nonzero number counts as true. The sum 0.1 + 0.2 is slightly
// above 0.3 as a double, so "general number" must drop the noise digits.
TEST(ValueFormat, NamedFormats) {
    expectAll({
        {0.1 + 0.2, "general number", "0,3"},
        {1234.5, "General Number", "1234,5"},
        {money("-1234.5"), "general number", "-1234,5"},
        {"abc", "general number", "abc"},
        {12.5, "Fixed", "12,50"},
        {1234.5, "standard", "1.234,50"},
        {1234.5, "currency", "€ 1.234,50"},
        {-1234.5, "currency", "-€ 1.234,50"},
        {0.5, "percent", "50,00%"},
        {1234.5, "scientific", "1,23E+03"},
        {true, "yes/no", "Sì"},
        {0, "Yes/No", "No"},
        {2, "true/false", "Vero"},
        {0, "on/off", "Off"},
    });
}

// "mm" means minutes next to hours or seconds and the month elsewhere. An a/p or AM/PM marker
// switches the hour to a 12-hour clock. Numbers count days, with 45291 as 31/12/2023 and the
// fraction as the time of day, so .5 is noon. Under "q w ww y" Sunday is day 1, and the week is 53
// because weeks count from 1 January; the ISO week would be 52.
TEST(ValueFormat, Dates) {
    const QDateTime sunday = LocalDateTime(QDate(2023, 12, 31), QTime(14, 5, 9));
    const QDateTime midnight = LocalDateTime(QDate(2023, 12, 31));
    expectAll({
        {sunday, "dd/mm/yyyy", "31/12/2023"},
        {sunday, "DD/MM/YYYY", "31/12/2023"},
        {sunday, "d/m/yy", "31/12/23"},
        {sunday, "yyyy", "2023"},
        {sunday, "mm", "12"},
        {sunday, "hh:mm", "14:05"},
        {sunday, "hh:nn:ss", "14:05:09"},
        {sunday, "mm:ss", "05:09"},
        {sunday, "dddd d mmmm yyyy", "domenica 31 dicembre 2023"},
        {sunday, "ddd dd mmm", "dom 31 dic"},
        {sunday, "long date", "domenica 31 dicembre 2023"},
        {sunday, "medium date", "31-dic-23"},
        {sunday, "short date", "31/12/2023"},
        {sunday, "long time", "14:05:09"},
        {sunday, "short time", "14:05"},
        {sunday, "medium time", "02:05 PM"},
        {sunday, "h:nn a/p", "2:05 p"},
        {sunday, "general date", "31/12/2023 14:05:09"},
        {midnight, "general date", "31/12/2023"},
        {sunday, "q w ww y", "4 1 53 365"},
        {sunday, "\"il \"d", "il 31"},
        {"10:30", "general date", "10:30:00"},
        {"31/12/2023", "general date", "31/12/2023"},
        {45291, "dd/mm/yyyy", "31/12/2023"},
        {45291.5, "dd/mm/yyyy hh:nn", "31/12/2023 12:00"},
        {midnight, "0", "45291"},
        {LocalDateTime(QDate(2024, 6, 3)), "dddd", "lunedì"},
    });
}

// Zero and empty values give empty text under "general date" instead of the day that number zero
// stands for. Without a format the Value is returned as it is, so a date stays a date.
TEST(ValueFormat, EmptyFormatAndZeroGeneralDate) {
    const Value date(LocalDateTime(QDate(2024, 1, 2)));
    EXPECT_EQ(FormatAs(date, ""), date);
    EXPECT_EQ(FormatAs(Value(12.5), ""), Value(12.5));
    EXPECT_EQ(FormatAs(Value(0), "general date"), Value(QString()));
    EXPECT_EQ(FormatAs(Value(), "general date"), Value(QString()));
    EXPECT_EQ(FormatAs(Value(12.5), "0.00"), Value(QStringLiteral("12,50")));
    EXPECT_EQ(FormatAsText(Value(12.5), ""), "12,5");
    EXPECT_EQ(FormatAsText(date, ""), "02/01/2024");
}

// NaN compares false with every number, so it matches no sign test when a section is chosen. Only
// a non-null string is required here; its wording is left open.
TEST(ValueFormat, NotANumberNeverCrashes) {
    for (const char* format : {"", ">", "0.00", "general number", "dd/mm/yyyy", "yes/no"})
        EXPECT_FALSE(FormatAsText(Value(std::nan("")), format).isNull()) << format;
}
