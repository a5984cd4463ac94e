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

}  // namespace velmarp::db
