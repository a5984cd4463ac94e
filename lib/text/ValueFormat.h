#pragma once
// The one formatter of format strings as they are stored in data: currency
// formats ("€ #,##0.00"), code masks ("000000", "@@@@@@"), field formats
// ("general number", "general date", ">"). It always writes the Italian
// way, whatever the machine's locale: decimal comma, thousands dot,
// dd/mm/yyyy, Italian day and month names.
//
// Grammar
//   Named formats (any case): "General Number" (all digits, no grouping),
//   "Currency" ("€ #,##0.00"), "Fixed" ("0.00"), "Standard" ("#,##0.00"),
//   "Percent" ("0.00%"), "Scientific" ("0.00E+00"), "Yes/No" (Sì/No),
//   "True/False" (Vero/Falso), "On/Off"; "General Date" (date, time or
//   both, as the value holds them), "Long Date" ("dddd d mmmm yyyy"),
//   "Medium Date" ("dd-mmm-yy"), "Short Date" ("dd/mm/yyyy"), "Long Time"
//   ("hh:nn:ss"), "Medium Time" ("hh:nn AM/PM"), "Short Time" ("hh:nn").
//   Literals: "text in double quotes", \x for one character, and any
//   character that has no meaning below.
//   Sections, split at ";": numbers positive;negative;zero;null (a missing
//   or empty section falls back to the first, which shows a "-" for a
//   negative value; a negative section shows the value without sign); text
//   non-empty;empty. Dates use the first section.
//   Numbers (a section holding 0 or #):
//     0   a digit, or 0 where the number has none;
//     #   a digit, or nothing (so "#" writes nothing for zero);
//     .   the decimal comma; the places after it are the placeholders that
//         follow, and the number is rounded there (half away from zero);
//     ,   between whole placeholders: thousands dots; after the last
//         placeholder before the point, or after the last placeholder of
//         all: the number divided by 1000 for each comma ("#,##0," "0.0,,");
//     %   the number times 100, and a "%";
//     E+ E- e+ e-  scientific notation (E+ writes the sign always, E- only
//         when negative), the exponent's placeholders following;
//     the leftmost whole placeholder takes every digit left over, and
//     literals among the placeholders stay in place ("000-000").
//   Dates (otherwise, a section with a date or time letter, any case):
//     d dd ddd dddd (1, 01, lun, lunedì)  ddddd (short date)  dddddd (long
//     date)  w (day of week, Sunday 1)  ww (week of the year, week 1 holds
//     1 January)  m mm mmm mmmm (1, 01, gen, gennaio; m and mm after hours
//     or before seconds are minutes)  q (quarter)  y (day of year)  yy yyyy
//     h hh  n nn (minutes)  s ss  ttttt (long time)  c (general date)
//     AM/PM am/pm A/P a/p AMPM (12-hour clock)  / and : as written.
//   Text (otherwise, a section with @ & < > !):
//     @  a character, or a blank;  &  a character, or nothing; filled from
//     the right (the leftmost takes what is left over), or from the left
//     after "!";  > upper case;  < lower case.
//
// Values: numbers are written exactly (money and 8-decimal numbers as they
// are, a double to the 15 digits it shows); a yes/no value counts as -1 or
// 0; a date written by a number format is its day number from 30/12/1899
// with the time as a fraction, and the other way round. A text is read as a
// number (machine form, then Italian form), or as a date or time for a date
// format; a text that is neither keeps its characters under a number or
// date format. Empty and Null give empty text (or a number's null section).

#include <QString>

namespace velmarp {

class Value;

// The value formatted as text; an empty format gives the value itself,
// unformatted (not text). Zero under "general date" gives empty text.
Value FormatAs(const Value& value, const QString& format);
// As FormatAs, always text: an empty format gives the value's general text
// (numbers as "General Number", dates as "General Date").
QString FormatAsText(const Value& value, const QString& format);
// A text as a user typed it formatted with the format, or the text unchanged
// when the format is empty (code masks: "12" with "000000" gives "000012",
// "A12" stays "A12"). Under a number format a typed number is read as typed
// numbers are (see TypedEntry.h): "1.250" with "#,##0.00" gives "1.250,00";
// a text that is no typed number ("1.25.0") stays as it is.
QString FormatValue(const QString& text, const QString& format);

}  // namespace velmarp
