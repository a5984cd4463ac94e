/*
 * Checks the date helpers with tables of fixed cases, and the working day arithmetic also against
 * a slow count that steps through the calendar one day at a time.
 */
#include <gtest/gtest.h>

#include "core/LocalDateTime.h"
#include "text/DateUtils.h"

using namespace velmarp;

TEST(DateUtils, NormalizeDateText) {
    struct Case { const char* text; const char* expected; };
    // Six or eight digits gain slashes when they can form a date. Day 32, month 13, day 00, seven
    // digits or a letter leave the text as it was.
    const Case cases[] = {
        {"311223", "31/12/23"},     {"31122023", "31/12/2023"}, {"010100", "01/01/00"},
        {"321223", "321223"},       {"311323", "311323"},       {"001223", "001223"},
        {"31/12/23", "31/12/23"},   {"31.12.23", "31.12.23"},   {"31-12-2023", "31-12-2023"},
        {"3112202", "3112202"},     {"31122a", "31122a"},       {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeDateText(c.text), c.expected) << c.text;
}

TEST(DateUtils, LastDayOfMonth) {
    EXPECT_EQ(LastDayOfMonth(QDate(2024, 1, 31)), QDate(2024, 1, 31));
    EXPECT_EQ(LastDayOfMonth(QDate(2024, 2, 15)), QDate(2024, 2, 29));
    EXPECT_EQ(LastDayOfMonth(QDate(2023, 2, 1)), QDate(2023, 2, 28));
    EXPECT_EQ(LastDayOfMonth(QDate(2023, 12, 5)), QDate(2023, 12, 31));
    EXPECT_EQ(LastDayOfMonth(LocalDateTime(QDate(2024, 4, 2), QTime(9, 30))),
              LocalDateTime(QDate(2024, 4, 30), QTime(9, 30)));
}

TEST(DateUtils, WorkingDays) {
    const QDate friday(2024, 3, 1), saturday(2024, 3, 2), monday(2024, 3, 4);
    EXPECT_TRUE(IsWeekend(saturday));
    EXPECT_FALSE(IsWeekend(friday));
    // The start day is not counted and the end day is: of Saturday, Sunday and Monday only Monday
    // works. A reversed span gives 0.
    EXPECT_EQ(WorkingDaysBetween(friday, monday), 1);
    EXPECT_EQ(WorkingDaysBetween(friday, friday), 0);
    EXPECT_EQ(WorkingDaysBetween(monday, friday), 0);
    EXPECT_EQ(AddWorkingDays(1, friday), monday);
    EXPECT_EQ(AddWorkingDays(-1, monday), friday);
    EXPECT_EQ(AddWorkingDays(0, saturday), saturday);
    EXPECT_EQ(AddWorkingDays(1, saturday), monday);
    // From Saturday the five days are Monday 4 to Friday 8 March.
    EXPECT_EQ(AddWorkingDays(5, saturday), QDate(2024, 3, 8));

    // Against a day-by-day count, from every day of a week and over long spans.
    for (int start = 0; start < 7; ++start) {
        const QDate from = QDate(2024, 1, 1).addDays(start);
        for (int count : {-23, -6, -5, -4, -1, 1, 4, 5, 6, 7, 10, 11, 37, 260}) {
            QDate expected = from;
            for (int left = std::abs(count); left > 0;) {
                expected = expected.addDays(count < 0 ? -1 : 1);
                // Only working days use up the count, so the expected date never falls on a
                // weekend.
                if (!IsWeekend(expected)) --left;
            }
            ASSERT_EQ(AddWorkingDays(count, from), expected) << from.toString().toStdString() << " " << count;
            // Negative counts are left out, as a backward span gives 0 and can't return the count.
            if (count > 0) {
                ASSERT_EQ(WorkingDaysBetween(from, expected), count);
            }
        }
        for (int span : {1, 2, 6, 7, 8, 13, 14, 15, 400}) {
            int expected = 0;
            for (int k = 1; k <= span; ++k) expected += IsWeekend(from.addDays(k)) ? 0 : 1;
            ASSERT_EQ(WorkingDaysBetween(from, from.addDays(span)), expected);
        }
    }
}

TEST(DateUtils, WeekDayIndex) {
    EXPECT_EQ(WeekDayIndex(QDate(2024, 1, 1)), 1);    // a Monday, week 1
    EXPECT_EQ(WeekDayIndex(QDate(2024, 1, 7)), 7);    // Sunday of week 1
    EXPECT_EQ(WeekDayIndex(QDate(2024, 1, 8)), 8);
    EXPECT_EQ(WeekDayIndex(QDate(2023, 1, 1)), 7);    // a Sunday: week 1 ends on it
    EXPECT_EQ(WeekDayIndex(QDate(2023, 1, 2)), 8);
    // Weeks run from Monday, and week 1 is the one holding 1 January. This Sunday closes week 53,
    // after 52 full weeks: 364 + 7 = 371.
    EXPECT_EQ(WeekDayIndex(QDate(2023, 12, 31)), 7 * 52 + 7);
}

TEST(DateUtils, TimeOfDayFromText) {
    EXPECT_EQ(TimeOfDayFromText("9:05 PM"), QTime(21, 5));
    EXPECT_EQ(TimeOfDayFromText("12:30 AM"), QTime(0, 30));
    EXPECT_EQ(TimeOfDayFromText(" 08.15.30 "), QTime(8, 15, 30));
    EXPECT_EQ(TimeOfDayFromText("31/12/2023 10:30"), QTime(10, 30));
    // Minutes need two digits; a lone 3 is not read as 03 or 30.
    EXPECT_FALSE(TimeOfDayFromText("10:3").has_value());
}
