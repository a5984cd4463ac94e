#pragma once
// Date shorthand and calendar arithmetic on naive local dates
// (core/LocalDateTime.h). Working days are the days that are not Saturday or
// Sunday; no holidays are known.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace velmarp {

// Six or eight digits typed for a date ("311223", "31122023") become
// "31/12/23" or "31/12/2023" when the first two read as a day (1-31) and the
// next two as a month (1-12); any other text comes back unchanged.
QString NormalizeDateText(const QString& text);

// The last day of the date's month (keeping the time of day).
QDate LastDayOfMonth(const QDate& date);
QDateTime LastDayOfMonth(const QDateTime& dateTime);

bool IsWeekend(const QDate& date);
// Working days after `first` up to and including `second`; 0 when `second`
// is not later.
int WorkingDaysBetween(const QDate& first, const QDate& second);
// The date moved by `count` working days (backward when negative); a count
// of 0 returns the date as it is, even on a weekend.
QDate AddWorkingDays(int count, const QDate& date);

// (week of the year - 1) * 7 + day of the week, weeks starting on Monday,
// week 1 holding 1 January, Monday 1 and Sunday 7.
int WeekDayIndex(const QDate& date);

// The time of day written in a text: "9:05", "09.05", "9:05:30", "9:05 PM",
// optionally after a date ("31/12/2023 9:05", "2023-12-31 09:05:00").
// Empty when the text holds no valid time of day.
std::optional<QTime> TimeOfDayFromText(const QString& text);

}  // namespace velmarp
