#pragma once
// "Up to that day, that day included" as a bound stored dates compare with:
// the day's last second, since dates are stored to the second. Unlike the
// start of the following day, it exists for the calendar's last day too
// (31/12/9999, typed where every date is meant).

#include <QDateTime>

namespace velmarp::collections {

inline QDateTime LastMomentOfDay(const QDate& day) { return QDateTime(day, QTime(23, 59, 59)); }

}  // namespace velmarp::collections
