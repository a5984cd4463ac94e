#pragma once
// Fast conversions between values and the text forms both engines store and
// return: dates as "YYYY-MM-DD HH:MM:SS", whole numbers in machine form.

#include <QByteArray>
#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmarp::db {

// "YYYY-MM-DD HH:MM:SS" (19 characters) into `out`; `out` must hold 20.
void WriteStoredDateTime(const QDateTime& dt, char* out);
QByteArray StoredDateTimeBytes(const QDateTime& dt);

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DDTHH:MM:SS", with any
// fraction of a second dropped; an invalid QDateTime for anything else.
QDateTime ParseStoredDateTime(const char* text, size_t length);

std::optional<int64_t> ParseInteger(const char* text, size_t length);

// "Up to that day, that day included" as a bound stored dates compare with:
// the day's last second, since dates are stored to the second. Unlike the
// start of the following day, it exists for the calendar's last day too
// (31/12/9999, typed where every date is meant).
inline QDateTime LastMomentOfDay(const QDate& day) { return QDateTime(day, QTime(23, 59, 59)); }

}  // namespace velmarp::db
