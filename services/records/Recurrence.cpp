/*
 * Reads interval codes, steps dates by them and finds the editor's choice for a stored pair.
 * ParseIntervalCode alone interprets the code text. SpanOf builds on it to reduce a pair to a
 * comparable span, which RecurrenceChoiceOf matches against the list from RecurrenceChoices.
 * AdvanceDate takes a unit already parsed, so its caller deals with an unknown code first.
 */
#include "records/Recurrence.h"

namespace velmarp::services {

namespace {

// An interval as whole days, weeks or months, so that pairs written with
// different codes for one interval compare equal.
struct Span {
    // Weeks are kept apart from days: ("d", 7) does not equal ("ww", 1), so it answers
    // KeepAsStored rather than "Settimanale".
    enum Kind { Days, Weeks, Months } kind;
    int amount;
    bool operator==(const Span&) const = default;
};

std::optional<Span> SpanOf(const QString& code, int number) {
    const std::optional<IntervalUnit> unit = ParseIntervalCode(code);
    if (!unit) return std::nullopt;
    switch (*unit) {
    case IntervalUnit::Day: return Span{Span::Days, number};
    case IntervalUnit::Week: return Span{Span::Weeks, number};
    case IntervalUnit::Month: return Span{Span::Months, number};
    // Quarters and years both become months, so ("q", 4), ("m", 12) and ("yyyy", 1) are all 12
    // months and show as "Annuale".
    case IntervalUnit::Quarter: return Span{Span::Months, 3 * number};
    case IntervalUnit::Year: return Span{Span::Months, 12 * number};
    }
    return std::nullopt;
}

}  // namespace

std::optional<IntervalUnit> ParseIntervalCode(const QString& code) {
    const QString c = code.trimmed().toLower();
    if (c.isEmpty() || c == QLatin1String("d")) return IntervalUnit::Day;
    if (c == QLatin1String("ww")) return IntervalUnit::Week;
    if (c == QLatin1String("m")) return IntervalUnit::Month;
    if (c == QLatin1String("q")) return IntervalUnit::Quarter;
    if (c == QLatin1String("yyyy")) return IntervalUnit::Year;
    return std::nullopt;
}

QDateTime AdvanceDate(const QDateTime& date, IntervalUnit unit, int count) {
    // QDate::addMonths and addYears already clamp to the target month's last day.
    switch (unit) {
    case IntervalUnit::Day: return date.addDays(count);
    case IntervalUnit::Week: return date.addDays(7LL * count);
    case IntervalUnit::Month: return date.addMonths(count);
    case IntervalUnit::Quarter: return date.addMonths(3 * count);
    case IntervalUnit::Year: return date.addYears(count);
    }
    return date;
}

const std::vector<RecurrenceChoice>& RecurrenceChoices() {
    // Callers get positions in this list, so "Unica" must stay first: RecurrenceChoiceOf answers 0
    // for it without searching.
    static const std::vector<RecurrenceChoice> choices = {
        {QStringLiteral("Unica"), QStringLiteral("d"), 0},
        {QStringLiteral("Giornaliera"), QStringLiteral("d"), 1},
        {QStringLiteral("Settimanale"), QStringLiteral("ww"), 1},
        {QStringLiteral("Ogni 2 settimane"), QStringLiteral("ww"), 2},
        {QStringLiteral("Mensile"), QStringLiteral("m"), 1},
        {QStringLiteral("Bimestrale"), QStringLiteral("m"), 2},
        {QStringLiteral("Trimestrale"), QStringLiteral("m"), 3},
        {QStringLiteral("Quadrimestrale"), QStringLiteral("m"), 4},
        {QStringLiteral("Semestrale"), QStringLiteral("m"), 6},
        {QStringLiteral("Annuale"), QStringLiteral("yyyy"), 1},
    };
    return choices;
}

int RecurrenceChoiceOf(const QString& storedCode, int storedNumber) {
    // Tested before the code is parsed, so a pair with number 0 shows as "Unica" even when its
    // code is unknown.
    if (storedNumber == 0) return 0;
    const std::optional<Span> stored = SpanOf(storedCode, storedNumber);
    if (!stored) return KeepAsStored;
    const std::vector<RecurrenceChoice>& choices = RecurrenceChoices();
    // Starts after "Unica", whose number 0 can't match here. ("q", 2) becomes 6 months and stops
    // at "Semestrale", index 8.
    for (size_t i = 1; i < choices.size(); ++i)
        if (SpanOf(choices[i].code, choices[i].number) == stored) return int(i);
    return KeepAsStored;
}

}  // namespace velmarp::services
