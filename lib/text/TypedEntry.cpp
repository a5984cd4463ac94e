/*
 * Turns typed text into numbers, dates and times and writes them back in the form of a field. The
 * readers trim first and give an empty optional for what they refuse, which TypedDate turns into
 * an invalid date. Whole numbers go through the number reader, and a Value holding text takes the
 * same path as typed text. Dates and times try the shorthand of bare digits first, then the
 * written forms.
 */
#include "text/TypedEntry.h"

#include <QRegularExpression>

#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "text/DateUtils.h"

namespace velmarp {

namespace {

// ASCII digits only: other scripts' digits do not read as numbers.
bool AllDigits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !s.isEmpty();
}

int FullYear(const QString& year) {
    const int y = year.toInt();
    // A year of more than two digits is taken as it stands: "0024" is the year 24, while "24" is
    // 2024.
    if (year.size() > 2) return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

std::optional<QDate> ValidDate(int year, int month, int day) {
    const QDate d(year, month, day);
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace

std::optional<Decimal8> ReadNumberEntry(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return Decimal8::parseItalian(t, Rounding::HalfUp);
}

std::optional<Decimal8> ReadNumberEntry(const Value& value) {
    if (value.isNumber()) return value.tryDecimal();
    if (value.kind() != Value::Kind::Text) return std::nullopt;
    return ReadNumberEntry(value.toText());
}

std::optional<long long> ReadWholeEntry(const QString& text) {
    const std::optional<Decimal8> number = ReadNumberEntry(text);
    // Decimals beyond the eighth are already rounded away here, so "1,000000001" passes as 1,
    // while "1,5" leaves a remainder and is refused.
    if (!number || number->units() % Decimal8::scale != 0) return std::nullopt;
    return number->units() / Decimal8::scale;
}

bool IsNumberEntry(const QString& text) {
    // Read as a whole number, decimals rounded away, so that the form is
    // checked and not the range of a stored type.
    const QString t = text.trimmed();
    return !t.isEmpty() && FixedDecimal<0>::parseItalian(t, Rounding::HalfUp).has_value();
}

std::optional<QDate> ReadDateEntry(const QString& typed, const QDate& today) {
    const QString text = typed.trimmed();
    // Bare digits are read day first and no later form is tried: "20240201" asks for month 24 and
    // is refused.
    if (AllDigits(text)) {
        const int day = text.left(2).toInt();
        const int month = text.mid(2, 2).toInt();
        switch (text.size()) {
        case 4: return ValidDate(today.year(), month, day);
        case 6:
        case 8: return ValidDate(FullYear(text.mid(4)), month, day);
        default: return std::nullopt;
        }
    }
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (const auto m = iso.match(text); m.hasMatch())
        return ValidDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The back reference wants the same separator twice: "1/2/24" matches, "1/2-24" does not.
    // Without a year, "1/2" takes the year of `today`.
    static const QRegularExpression written(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})(?:\\2(\\d{2}|\\d{4}))?$"));
    if (const auto m = written.match(text); m.hasMatch()) {
        const int year = m.captured(4).isEmpty() ? today.year() : FullYear(m.captured(4));
        return ValidDate(year, m.captured(3).toInt(), m.captured(1).toInt());
    }
    // Reached only when no pattern matched; "31/02/2024" has already been refused above.
    if (const QDateTime stored = ParseStoredDateTime(text); stored.isValid()) return stored.date();
    return std::nullopt;
}

QDate TypedDate(const QString& text) { return ReadDateEntry(text, Today()).value_or(QDate()); }

std::optional<QTime> ReadTimeEntry(const QString& typed) {
    QString text = typed.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // Two digits are the hour alone, and "24" is refused as no valid hour; other counts, such as
    // "930", are left to TimeOfDayFromText.
    if (AllDigits(text) && (text.size() == 2 || text.size() == 4)) {
        const QTime t(text.left(2).toInt(), text.size() == 4 ? text.mid(2).toInt() : 0);
        if (!t.isValid()) return std::nullopt;
        return t;
    }
    return TimeOfDayFromText(text);
}

QString NumberEntryText(const Decimal8& number) {
    return QString::fromStdString(number.toString()).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString DateEntryText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString TimeEntryText(const QTime& time) {
    return time.toString(time.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

}  // namespace velmarp
