/*
 * Writes dates and times after a scanned format, with fixed Italian names whatever the system's
 * language. A section is first parsed into atoms, literals and fields, and FormatDate then writes
 * them in order. Fields that stand for a whole date or time go through formatWith, which scans a
 * fixed format and calls FormatDate again; those formats hold only elementary fields, so the
 * recursion ends there. The serial conversions count days from the same day zero that
 * GeneralDateText takes as "no date".
 */
#include "text/DateFormat.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/LocalDateTime.h"

namespace velmarp {

namespace {

// Serial 0 is this day and serial 1 is 31 December 1899. A date-time on this day counts as a time
// alone when written as a general date.
const QDate kSerialDayZero(1899, 12, 30);

// Monday comes first, to match QDate::dayOfWeek, which counts from 1 for Monday. The names hold
// accented letters, hence fromUtf8 where they are read.
const char* const kDayNames[] = {"lunedì", "martedì", "mercoledì", "giovedì",
                                 "venerdì", "sabato",  "domenica"};
const char* const kMonthNames[] = {"gennaio", "febbraio", "marzo",     "aprile",
                                   "maggio",  "giugno",   "luglio",    "agosto",
                                   "settembre", "ottobre", "novembre", "dicembre"};

QString dayName(const QDate& d, bool full) {
    const QString name = QString::fromUtf8(kDayNames[d.dayOfWeek() - 1]);
    return full ? name : name.left(3);
}

QString monthName(const QDate& d, bool full) {
    const QString name = QString::fromUtf8(kMonthNames[d.month() - 1]);
    return full ? name : name.left(3);
}

QString twoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

// Day of the week with Sunday 1, as stored formats count it.
int sundayFirstWeekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

// Month and Month2 are provisional while parsing: the last pass may turn them into Minute and
// Minute2.
enum class Field {
    Literal, Day, Day2, DayShort, DayLong, ShortDate, LongDate, Weekday, WeekOfYear,
    Month, Month2, MonthShort, MonthLong, Quarter, DayOfYear, Year2, Year4,
    Hour, Hour2, Minute, Minute2, Second, Second2, LongTime, GeneralDate, Meridiem
};

struct Atom {
    Field field;
    QString text;  // the literal, or the meridiem pattern as written
};

// Whether the symbols from `at` spell `word` (case-insensitive).
bool spells(const FormatSection& s, size_t at, const char* word) {
    // A symbol marked literal never matches, so literal text is not taken for a field.
    for (size_t k = 0; word[k]; ++k)
        if (at + k >= s.size() || s[at + k].literal ||
            s[at + k].ch.toLower() != QLatin1Char(word[k]))
            return false;
    return true;
}

size_t runOf(const FormatSection& s, size_t at, char letter) {
    size_t n = 0;
    while (at + n < s.size() && !s[at + n].literal && s[at + n].ch.toLower() == QLatin1Char(letter)) ++n;
    return n;
}

// Works in two passes: the first cuts the symbols into atoms, the second settles whether "m" means
// month or minute, which needs the fields on both sides.
std::vector<Atom> parse(const FormatSection& s) {
    std::vector<Atom> atoms;
    for (size_t i = 0; i < s.size();) {
        const FormatChar& f = s[i];
        if (f.literal) {
            atoms.push_back({Field::Literal, QString(f.ch)});
            ++i;
            continue;
        }
        bool matched = false;
        // Tried before the single letters, since otherwise the "m" of "am/pm" would be read as a
        // month. The symbols are kept as written because their case decides the case of the
        // output.
        for (const char* meridiem : {"am/pm", "ampm", "a/p"}) {
            if (spells(s, i, meridiem)) {
                const size_t len = qstrlen(meridiem);
                QString written;
                for (size_t k = 0; k < len; ++k) written += s[i + k].ch;
                atoms.push_back({Field::Meridiem, written});
                i += len;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // A character outside Latin-1 becomes 0 here and reaches the default branch, which copies
        // the original character, not this one.
        const char c = f.ch.toLower().toLatin1();
        // The run counts the current symbol too, so it is at least 1 for the letters handled below
        // and the table index n - 1 stays in range.
        const size_t run = runOf(s, i, c);
        auto take = [&](Field field, size_t count) {
            atoms.push_back({field, QString()});
            i += count;
        };
        switch (c) {
        case 'd': {
            static const Field byCount[] = {Field::Day, Field::Day2, Field::DayShort,
                                            Field::DayLong, Field::ShortDate, Field::LongDate};
            // A longer run is split: seven "d" give the long date and then, from the one left
            // over, the day number.
            const size_t n = std::min<size_t>(run, 6);
            take(byCount[n - 1], n);
            break;
        }
        case 'm': {
            static const Field byCount[] = {Field::Month, Field::Month2, Field::MonthShort,
                                            Field::MonthLong};
            const size_t n = std::min<size_t>(run, 4);
            take(byCount[n - 1], n);
            break;
        }
        case 'y':
            // Three "y" give the two-digit year followed by the day of the year, because only two
            // are taken and the loop meets the third alone.
            if (run >= 4) take(Field::Year4, 4);
            else if (run >= 2) take(Field::Year2, 2);
            else take(Field::DayOfYear, 1);
            break;
        case 'w': run >= 2 ? take(Field::WeekOfYear, 2) : take(Field::Weekday, 1); break;
        case 'h': run >= 2 ? take(Field::Hour2, 2) : take(Field::Hour, 1); break;
        case 'n': run >= 2 ? take(Field::Minute2, 2) : take(Field::Minute, 1); break;
        case 's': run >= 2 ? take(Field::Second2, 2) : take(Field::Second, 1); break;
        case 'q': take(Field::Quarter, 1); break;
        case 'c': take(Field::GeneralDate, 1); break;
        case 't':
            // Only five "t" together mean the long time; a shorter run falls through and is copied
            // letter by letter.
            if (run >= 5) {
                take(Field::LongTime, 5);
                break;
            }
            [[fallthrough]];
        default:
            atoms.push_back({Field::Literal, QString(f.ch)});
            ++i;
            break;
        }
    }
    // "m" and "mm" next to hours or seconds are minutes ("hh:mm", "mm:ss").
    auto isField = [](const Atom& a) { return a.field != Field::Literal; };
    // Literals between fields are skipped, so the separator does not matter. Hours count only
    // before the "m" and seconds only after it. In "dd/mm/yyyy hh:mm" the first "mm" stands
    // between day and year and stays a month, while the second follows the hours and becomes
    // minutes. In "mm hh" it stays a month, and so does an "mm" with the meridiem between it and
    // the hours.
    for (size_t k = 0; k < atoms.size(); ++k) {
        if (atoms[k].field != Field::Month && atoms[k].field != Field::Month2) continue;
        Field before = Field::Literal, after = Field::Literal;
        for (size_t j = k; j-- > 0;)
            if (isField(atoms[j])) { before = atoms[j].field; break; }
        for (size_t j = k + 1; j < atoms.size(); ++j)
            if (isField(atoms[j])) { after = atoms[j].field; break; }
        if (before == Field::Hour || before == Field::Hour2 || after == Field::Second ||
            after == Field::Second2)
            atoms[k].field = atoms[k].field == Field::Month ? Field::Minute : Field::Minute2;
    }
    return atoms;
}

QString meridiemText(const QString& written, bool afternoon) {
    // The pattern is never empty, as parse stores only a matched word. Its first letter sets the
    // case of the whole result: "Am/pm" gives "PM" in the afternoon.
    const bool upper = written.front().isUpper();
    QString text;
    if (written.size() == 3) text = afternoon ? QStringLiteral("p") : QStringLiteral("a");  // a/p
    else text = afternoon ? QStringLiteral("pm") : QStringLiteral("am");
    return upper ? text.toUpper() : text;
}

QString formatWith(const QDateTime& value, const char* format) {
    // Only the first section of the scanned format is used.
    return FormatDate(value, ScanFormat(QString::fromLatin1(format)).front());
}

}  // namespace

// The date has to be valid: the name tables are indexed by weekday and month less one, and QDate
// gives 0 for both when invalid.
QString FormatDate(const QDateTime& value, const FormatSection& section) {
    const std::vector<Atom> atoms = parse(section);
    // Looked for in all atoms beforehand, because the marker usually follows the hour whose
    // writing it changes.
    const bool twelveHour = std::any_of(atoms.begin(), atoms.end(),
                                        [](const Atom& a) { return a.field == Field::Meridiem; });
    const QDate d = value.date();
    const QTime t = value.time();
    // On the twelve-hour clock 0 and 12 are both written 12, and 13 becomes 1.
    const int hour = twelveHour ? (t.hour() % 12 == 0 ? 12 : t.hour() % 12) : t.hour();
    QString out;
    for (const Atom& a : atoms) {
        switch (a.field) {
        case Field::Literal: out += a.text; break;
        case Field::Day: out += QString::number(d.day()); break;
        case Field::Day2: out += twoDigits(d.day()); break;
        case Field::DayShort: out += dayName(d, false); break;
        case Field::DayLong: out += dayName(d, true); break;
        case Field::ShortDate: out += formatWith(value, "dd/mm/yyyy"); break;
        case Field::LongDate: out += formatWith(value, "dddd d mmmm yyyy"); break;
        case Field::Weekday: out += QString::number(sundayFirstWeekday(d)); break;
        case Field::WeekOfYear:
            // Weeks start on Sunday and week 1 is the one that holds 1 January. In 2024 that day
            // is a Monday, weekday 2: Saturday the 6th gives (5 + 2 - 1) / 7 + 1 = 1, and Sunday
            // the 7th gives 7 / 7 + 1 = 2.
            out += QString::number((d.dayOfYear() - 1 + sundayFirstWeekday(QDate(d.year(), 1, 1)) - 1) / 7 + 1);
            break;
        case Field::Month: out += QString::number(d.month()); break;
        case Field::Month2: out += twoDigits(d.month()); break;
        case Field::MonthShort: out += monthName(d, false); break;
        case Field::MonthLong: out += monthName(d, true); break;
        // Whole division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 =
        // 2.
        case Field::Quarter: out += QString::number((d.month() - 1) / 3 + 1); break;
        case Field::DayOfYear: out += QString::number(d.dayOfYear()); break;
        case Field::Year2: out += twoDigits(d.year() % 100); break;
        case Field::Year4: out += QString::number(d.year()); break;
        case Field::Hour: out += QString::number(hour); break;
        case Field::Hour2: out += twoDigits(hour); break;
        case Field::Minute: out += QString::number(t.minute()); break;
        case Field::Minute2: out += twoDigits(t.minute()); break;
        case Field::Second: out += QString::number(t.second()); break;
        case Field::Second2: out += twoDigits(t.second()); break;
        case Field::LongTime: out += formatWith(value, "hh:nn:ss"); break;
        case Field::GeneralDate: out += GeneralDateText(value); break;
        // Takes the hour of the value, not the folded one, which no longer tells morning from
        // afternoon; noon is "pm" and midnight "am".
        case Field::Meridiem: out += meridiemText(a.text, t.hour() >= 12); break;
        }
    }
    return out;
}

QString GeneralDateText(const QDateTime& value) {
    // Midnight is tested before day zero, so serial 0 is written as the date 30/12/1899 and not as
    // 00:00:00.
    if (value.time() == QTime(0, 0)) return formatWith(value, "dd/mm/yyyy");
    if (value.date() == kSerialDayZero) return formatWith(value, "hh:nn:ss");
    return formatWith(value, "dd/mm/yyyy hh:nn:ss");
}

std::optional<QDateTime> DateFromSerial(double serial) {
    // Rejects NaN, infinities and far-off values before the conversion to whole days, which is
    // undefined for a double that does not fit.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6) return std::nullopt;
    // The whole part moves the date and the fraction always adds time forward, also below zero:
    // -1.25 is 29 December 1899 at 06:00, and -0.25 is the same moment as 0.25.
    const double days = std::trunc(serial);
    // Rounded to the nearest second, so a fraction such as 0.999999 gives 86400, a full day.
    const qint64 seconds = std::llround(std::fabs(serial - days) * 86400.0);
    const QDate date = kSerialDayZero.addDays(qint64(days));
    return LocalDateTime(date).addSecs(seconds);
}

double SerialFromDate(const QDateTime& value) {
    const qint64 days = kSerialDayZero.daysTo(value.date());
    const double time = value.time().msecsSinceStartOfDay() / 86400000.0;
    // The time takes the sign of the days, to mirror DateFromSerial: 29 December 1899 at 06:00 is
    // -1 - 0.25 = -1.25. Milliseconds are kept here but rounded away on the way back.
    return days < 0 ? double(days) - time : double(days) + time;
}

}  // namespace velmarp
