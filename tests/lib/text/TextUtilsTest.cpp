/*
 * Pins the exact results of small text helpers, input checks and a grid helper at their edges:
 * empty input, text that is too long, indexes out of range and malformed codes. Most calls stand
 * alone, but NextToken keeps its position between calls, so the lines of its test depend on their
 * order. RemoveArrayColumn changes the grid it is given and reports through a return code.
 */
#include <gtest/gtest.h>

#include "core/LocalDateTime.h"
#include "core/Value.h"
#include "text/Checks.h"
#include "text/Grid2D.h"
#include "text/Padding.h"
#include "text/Tokens.h"

using namespace velmarp;

// The last flag of PadLeft and PadRight decides whether longer text is cut or kept. Only the first
// character of the fill is used, and an empty fill means blanks. PadText takes a side instead, 1
// for right and 0 for left.
TEST(Padding, PadsCutsOrKeepsLongerText) {
    EXPECT_EQ(PadLeft("123", 6, "0", false), "000123");
    EXPECT_EQ(PadLeft("1234567", 6, "0", true), "123456");
    EXPECT_EQ(PadLeft("1234567", 6, "0", false), "1234567");
    EXPECT_EQ(PadRight("ab", 5, "*-", false), "ab***");
    EXPECT_EQ(PadRight("abcdefg", 3, "*", true), "abc");
    EXPECT_EQ(PadLeft("ab", 4, "", false), "  ab");
    EXPECT_EQ(PadText("ab", "x", 4, 1), "abxx");
    EXPECT_EQ(PadText("ab", "x", 4, 0), "xxab");
    EXPECT_EQ(PadText("abcdef", "x", 4, 1), "abcd");
    EXPECT_EQ(PadText("abcd", "x", 4, 0), "abcd");
}

TEST(NextToken, WalksOneTextWithOneSharedPosition) {
    EXPECT_EQ(NextToken("a;b;;d", ";", false), "a");
    EXPECT_EQ(NextToken("a;b;;d", ";", true), "b");
    // An empty piece between two separators gives the same answer as the end of the text, so a
    // caller can't tell them apart by the result.
    EXPECT_EQ(NextToken("a;b;;d", ";", true), "");
    EXPECT_EQ(NextToken("a;b;;d", ";", true), "d");
    EXPECT_EQ(NextToken("a;b;;d", ";", true), "");
    EXPECT_EQ(NextToken("a;b;;d", ";", true), "");
    // A call without the continue flag starts over; separators may be longer.
    EXPECT_EQ(NextToken("x||yy||z", "||", false), "x");
    EXPECT_EQ(NextToken("x||yy||z", "||", true), "yy");
    // The position is shared: another text continues where the last one stopped.
    EXPECT_EQ(NextToken("0123456789", "|", true), "789");
    EXPECT_EQ(NextToken("", ";", false), "");
}

// Six blanks shrink to three, then two, then one, which a single pass would not reach. Matching
// ignores case.
TEST(ReplaceAll, RepeatsUntilNoOccurrenceIsLeft) {
    EXPECT_EQ(ReplaceAll("a      b  c", "  ", " "), "a b c");
    EXPECT_EQ(ReplaceAll("Hello HELLO hello", "hello", "x"), "x x x");
    EXPECT_EQ(ReplaceAll("aab", "ab", "b"), "b");
    EXPECT_EQ(ReplaceAll("abc", "z", "y"), "abc");
}

// Repeating would never end when the replacement holds the search text, and the comparison for
// that ignores case too: "xaby" contains "AB".
TEST(ReplaceAll, EmptySearchOrSelfContainingReplacementEndsInOnePass) {
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("banana", "a", "aa"), "baanaanaa");
    EXPECT_EQ(ReplaceAll("ab AB", "AB", "xaby"), "xaby xaby");
    EXPECT_EQ(ReplaceAll("a.b", ".", "."), "a.b");
}

TEST(TextPieces, ReverseQuoteCodePart) {
    EXPECT_EQ(ReverseText("abc"), "cba");
    EXPECT_EQ(ReverseText(""), "");
    // The emoji takes two UTF-16 units in a QString; swapping them would leave an invalid
    // character.
    EXPECT_EQ(ReverseText(QString::fromUtf8("a😀b")), QString::fromUtf8("b😀a"));
    EXPECT_EQ(Quote("C:/a b"), "\"C:/a b\"");
    EXPECT_EQ(CodePart("0102003", 0), "01");
    EXPECT_EQ(CodePart("0102003", 1), "02");
    EXPECT_EQ(CodePart("0102003", 2), "003");
    EXPECT_EQ(CodePart("0102003", 3), "");
    EXPECT_EQ(CodePart("0", 1), "");
}

// Weights 1 and 3 alternate over the first twelve digits, and the last digit fills the sum up to a
// multiple of ten: 400638133393 sums to 89, so the check digit is 1. Outer blanks are ignored,
// inner ones are not.
TEST(Checks, Ean13) {
    struct Case { const char* code; bool valid; };
    const Case cases[] = {
        {"4006381333931", true},   {" 4006381333931 ", true}, {"4006381333932", false},
        {"0000000000000", true},   {"8001234567898", false},  {"8001234567897", true},
        {"800123456789", false},   {"400638133393A", false},  {"4006381 333931", false},
        {"", false},               {"5901234123457", true},   {"1000000000009", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidEAN13(c.code), c.valid) << c.code;
}

TEST(Checks, EmailAddress) {
    struct Case { const char* text; bool valid; };
    const Case cases[] = {
        {"mario.rossi@example.it", true}, {"a@b.c", true},   {"mario", false},
        {"@example.it", false},           {"a@b@c.it", false}, {"a@.example.it", false},
        {"a@example", false},             {" @example.it", false}, {"a@", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsEmailAddress(c.text), c.valid) << c.text;
}

// A time needs minutes, and with AM or PM the hour must fit a 12-hour clock. A date in front is
// checked as well, and a plain number is no time.
TEST(Checks, Time) {
    struct Case { const char* text; bool valid; };
    const Case cases[] = {
        {"9:05", true},     {"09.05", true},   {"23:59:59", true}, {"9:05 PM", true},
        {"12:00 am", true}, {"24:00", false},  {"9:60", false},    {"13:00 PM", false},
        {"31/12/2023 10:30", true}, {"2023-12-31 10:30:00", true}, {"32/12/2023 10:30", false},
        {"10", false},      {"abc", false},    {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsTime(Value(c.text)), c.valid) << c.text;
    EXPECT_TRUE(IsTime(Value(LocalDateTime(QDate(2024, 1, 1), QTime(8, 0)))));
    EXPECT_FALSE(IsTime(Value(12)));
}

TEST(RemoveArrayColumn, DropsOneIndexOfTheSecondDimension) {
    ValueGrid grid(2, 4);
    // Each cell stores its original row and column, so a shifted row is recognised by its value.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) grid.at(col, row) = Value(row * 10 + col);
    EXPECT_EQ(RemoveArrayColumn(grid, 1), 0);
    ASSERT_EQ(grid.columns(), 2);
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.at(0, 0), Value(0));
    EXPECT_EQ(grid.at(1, 1), Value(21));
    EXPECT_EQ(grid.at(0, 2), Value(30));
    // Index 3 was valid before the first removal; with three rows left it is refused with 9 and
    // the grid stays as it is.
    EXPECT_EQ(RemoveArrayColumn(grid, 3), 9);
    EXPECT_EQ(RemoveArrayColumn(grid, -1), 9);
    EXPECT_EQ(grid.rows(), 3);
    ValueGrid empty;
    EXPECT_EQ(RemoveArrayColumn(empty, 0), 9);
}
