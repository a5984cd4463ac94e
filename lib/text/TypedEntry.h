#pragma once
// Numbers, dates and times as users type them in data windows, read by the
// one set of rules every field check and every conversion of a typed value
// follows:
//   numbers "1.234,56" (decimal comma, thousands points only between groups of
//          three), "1234,56", "-1"; without a comma "1.250" and "1.500.000"
//          (points between groups of three are thousands points) and "12.5",
//          "12.50", "0.1234" (a lone point followed by one, two, or four or
//          more digits is a decimal point); "1.25.0", "1,2,3", "1234.567" are
//          no numbers. ASCII digits only, no exponents. More than eight
//          decimals round half up. The rule is Decimal8::parseItalian's.
//   dates  "0102" 1 February of the current year; "010224" 1 February 2024;
//          "01022024" the same; or a date written out ("1/2/2024", "01-02-24",
//          "2024-02-01", or the stored form "2024-02-01 00:00:00"). Two-digit
//          years 00-29 are 2000-2029, 30-99 1930-1999. An impossible day
//          ("3102") is refused, never carried into the next month.
//   times  "09" 09:00; "0930" 09:30; or a time written out ("9:30", "9.30", "9,30").

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

#include "core/FixedDecimal.h"
#include "core/Value.h"

namespace velmarp {

// Empty for a blank text too: a caller decides what blank means.
std::optional<Decimal8> ReadNumberEntry(const QString& text);
// A value held in a field or a cell: a number as it is, a text read as typed;
// empty for Null, a blank text or a text that is no number.
std::optional<Decimal8> ReadNumberEntry(const Value& value);
// The whole number a text stands for ("1.250" is 1250); empty for a blank
// text, a text that is no number or a number with decimals ("1,5"). What a
// window reads from a field of whole numbers (a document number, a count).
std::optional<long long> ReadWholeEntry(const QString& text);
// The whole number a field shows; 0 when it shows none (or a number with decimals).
inline long long ShownWhole(const QString& text) { return ReadWholeEntry(text).value_or(0); }
// Whether a text has the form of a typed number, whatever its size: the
// check of a field, which a long code of digits passes too.
bool IsNumberEntry(const QString& text);
std::optional<QDate> ReadDateEntry(const QString& text, const QDate& today);
// The date a field's text stands for, its shorthand read against the clock's
// day; an invalid date when it is none. What a window reads from a date field.
QDate TypedDate(const QString& text);
std::optional<QTime> ReadTimeEntry(const QString& text);

// How an accepted entry is written back in the field: "-1234,5" (all the
// digits, decimal comma, no grouping); "dd/MM/yyyy"; "HH:mm", or "HH:mm:ss"
// when the seconds are not zero.
QString NumberEntryText(const Decimal8& number);
QString DateEntryText(const QDate& date);
QString TimeEntryText(const QTime& time);

}  // namespace velmarp
