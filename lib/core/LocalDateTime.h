#pragma once
// Dates and times are local wall-clock values without a time zone. They are
// carried in a QDateTime whose spec is UTC, so that arithmetic never meets a
// daylight-saving gap; nothing ever converts them to another zone.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace velmarp {

inline QDateTime LocalDateTime(const QDate& date, const QTime& time = QTime(0, 0)) {
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

// Midnight of the same day.
inline QDateTime DateOnly(const QDateTime& dt) { return LocalDateTime(dt.date()); }

// "YYYY-MM-DD HH:MM:SS", the one stored form (text order is time order).
inline QString StoredDateTimeText(const QDateTime& dt) {
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Reads the stored form, also accepting a bare "YYYY-MM-DD"; invalid QDateTime otherwise.
QDateTime ParseStoredDateTime(const QString& text);

}  // namespace velmarp
