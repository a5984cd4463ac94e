#pragma once
// Dates and times as users type them in data windows, with the shorthand
// the system accepts:
//   dates  "0102" 1 February of the current year; "010224" 1 February 2024;
//          "01022024" the same; or a date written out ("1/2/2024", "01-02-24",
//          "2024-02-01"). Two-digit years 00-29 are 2000-2029, 30-99 1930-1999.
//          An impossible day ("3102") is refused, never carried into the next month.
//   times  "09" 09:00; "0930" 09:30; or a time written out ("9:30", "9.30", "9,30").

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace velmarp::forms {

std::optional<QDate> ReadDateEntry(const QString& text, const QDate& today);
std::optional<QTime> ReadTimeEntry(const QString& text);

// How an accepted entry is written back in the field: "dd/MM/yyyy";
// "HH:mm", or "HH:mm:ss" when the seconds are not zero.
QString DateEntryText(const QDate& date);
QString TimeEntryText(const QTime& time);

}  // namespace velmarp::forms
