#pragma once
// The recurrence of a service: its interval code ("d" days, "ww" weeks, "m"
// months, "q" quarters, "yyyy" years) and number of intervals, the dates it
// steps through, and the choices the services editor offers for it.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace velmarp::services {

enum class IntervalUnit { Day, Week, Month, Quarter, Year };

// The unit of a stored interval code, without regard to case; an empty code
// is days. nullopt for a code that is none of the five.
std::optional<IntervalUnit> ParseIntervalCode(const QString& code);

// The date `count` intervals after `date`, keeping its time of day. A month,
// quarter or year step that lands on a day its month lacks takes the month's
// last day (31 January + 1 month = 28 or 29 February).
QDateTime AdvanceDate(const QDateTime& date, IntervalUnit unit, int count);

struct RecurrenceChoice {
    QString caption;
    QString code;  // stored in RicorrenzaTipo
    int number;    // stored in RicorrenzaNumero; 0 = not recurring
};

// "Unica", "Giornaliera", ... "Annuale", in list order.
const std::vector<RecurrenceChoice>& RecurrenceChoices();

// The choice a stored pair shows: the one with the same interval (a quarter
// is three months, so ("q", 1) shows as "Trimestrale"); any pair with number
// 0 is "Unica". A pair that no choice shows answers KeepAsStored: the editor
// keeps it unchanged unless the user picks a choice.
inline constexpr int KeepAsStored = -1;
int RecurrenceChoiceOf(const QString& storedCode, int storedNumber);

}  // namespace velmarp::services
