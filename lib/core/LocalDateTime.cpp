#include "core/LocalDateTime.h"

namespace velmarp {

QDateTime ParseStoredDateTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? LocalDateTime(d) : QDateTime();
    }
    // Both "T" and a blank separate date and time; fractions of a second are dropped.
    if (t.size() >= 19 && (t[10] == QLatin1Char(' ') || t[10] == QLatin1Char('T'))) {
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime tm = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (d.isValid() && tm.isValid()) return LocalDateTime(d, tm);
    }
    return QDateTime();
}

}  // namespace velmarp
