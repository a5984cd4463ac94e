/*
 * Rewrites digit shorthand as date text, moves and counts dates by month end and working day, and
 * reads a time of day out of text. The functions keep no state between calls. Both working-day
 * functions take whole weeks in one step and walk the few days left over, asking IsWeekend about
 * each. Bad input gives a neutral answer: the text or date unchanged, 0, or an empty optional.
 */
#include "text/DateUtils.h"

#include <QRegularExpression>
#include <cstdlib>

namespace velmarp {

namespace {
bool allAsciiDigits(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}
}  // namespace

QString NormalizeDateText(const QString& text) {
    // The day is not compared with the length of its month: "310223" becomes "31/02/23", and
    // whether such a date exists is left to whoever parses the result.
    if ((text.size() != 6 && text.size() != 8) || !allAsciiDigits(text)) return text;
    const int day = text.left(2).toInt();
    const int month = text.mid(2, 2).toInt();
    if (day < 1 || day > 31 || month < 1 || month > 12) return text;
    return text.left(2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4);
}

QDate LastDayOfMonth(const QDate& date) {
    if (!date.isValid()) return date;
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QDateTime LastDayOfMonth(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return dateTime;
    QDateTime result = dateTime;
    result.setDate(LastDayOfMonth(dateTime.date()));
    return result;
}

// Qt numbers Monday 1 to Sunday 7, so one comparison covers both days.
bool IsWeekend(const QDate& date) { return date.dayOfWeek() >= Qt::Saturday; }

int WorkingDaysBetween(const QDate& first, const QDate& second) {
    const qint64 days = first.daysTo(second);
    if (!first.isValid() || !second.isValid() || days <= 0) return 0;
    // Every run of seven days holds five working days.
    qint64 count = days / 7 * 5;
    // Only the days after the last whole week are walked. From Friday 5 to Tuesday 16 January 2024
    // is 11 days: one week gives 5, the walk starts on Saturday 13 and adds Monday and Tuesday, 7
    // in all.
    for (QDate d = first.addDays(days / 7 * 7 + 1); d <= second; d = d.addDays(1))
        if (!IsWeekend(d)) ++count;
    return int(count);
}

QDate AddWorkingDays(int count, const QDate& date) {
    if (!date.isValid()) return date;
    const int step = count < 0 ? -1 : 1;
    // Widened before the sign is dropped, as the lowest int has no positive int counterpart.
    qint64 left = std::llabs(qint64(count));
    QDate d = date;
    // Seven days either way always pass five working days.
    if (left > 5) {
        // Taking one off first leaves 1 to 5 days for the walk, so the result falls on a working
        // day. Ten from a Saturday jumps one week and walks to Friday; 10 / 5 would jump two weeks
        // and stop on a Saturday.
        const qint64 weeks = (left - 1) / 5;
        d = d.addDays(step * weeks * 7);
        left -= weeks * 5;
    }
    while (left > 0) {
        d = d.addDays(step);
        if (!IsWeekend(d)) --left;
    }
    return d;
}

int WeekDayIndex(const QDate& date) {
    const int firstWeekday = QDate(date.year(), 1, 1).dayOfWeek();  // Monday 1
    // Days are counted from the Monday of the week holding 1 January. In 2023 that day was a
    // Sunday: it gives week 1 and index 7, and 2 January gives (1 + 6) / 7 + 1 = 2 and index 8.
    const int week = (date.dayOfYear() - 1 + firstWeekday - 1) / 7 + 1;
    return (week - 1) * 7 + date.dayOfWeek();
}

std::optional<QTime> TimeOfDayFromText(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:(\\d{1,2}/\\d{1,2}/\\d{2,4}|\\d{4}-\\d{2}-\\d{2})\\s+)?"
                       "(\\d{1,2})[:.](\\d{2})(?:[:.](\\d{2}))?\\s*(AM|PM|A|P)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QString datePart = m.captured(1);
    if (!datePart.isEmpty()) {
        // The date is parsed only to be checked and then dropped: "31/02/2023 9:05" gives no time
        // at all.
        const QDate d = datePart.contains(QLatin1Char('-'))
                            ? QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"))
                            : QDate::fromString(datePart, datePart.section(QLatin1Char('/'), 2).size() == 4
                                                              ? QStringLiteral("d/M/yyyy")
                                                              : QStringLiteral("d/M/yy"));
        if (!d.isValid()) return std::nullopt;
    }
    int hour = m.captured(2).toInt();
    const int minute = m.captured(3).toInt();
    const int second = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const QString meridiem = m.captured(5).toUpper();
    if (!meridiem.isEmpty()) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM is 0, 12 PM is
        // 12, 9 PM is 21.
        hour = hour % 12 + (meridiem.startsWith(QLatin1Char('P')) ? 12 : 0);
    }
    const QTime t(hour, minute, second);
    if (!t.isValid()) return std::nullopt;
    return t;
}

}  // namespace velmarp
