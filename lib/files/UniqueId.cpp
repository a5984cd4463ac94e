/*
 * Joins hexadecimal codes of workstation, day and time into one text; the same name and second
 * give the same result.
 */
#include "files/UniqueId.h"

#include "core/Clock.h"
#include "encoding/Windows1252.h"
#include "files/Workstation.h"

namespace velmarp {
namespace {

QString Hex(qint64 n) { return QString::number(n, 16).toUpper(); }

}  // namespace

QString UniqueIdFor(const QString& workstation, const QDateTime& at) {
    QString id;
    // The unsigned cast keeps bytes from 0x80 up from turning negative.
    for (char byte : EncodeAnsi(workstation)) id += Hex(static_cast<unsigned char>(byte));
    id += QStringLiteral("2A");
    const qint64 secondOfDay = at.time().msecsSinceStartOfDay() / 1000;
    const qint64 day = QDate(1899, 12, 30).daysTo(at.date()) + (secondOfDay >= 12 * 3600 ? 1 : 0);
    id += Hex(day);
    // Noon is second 43200, giving 50000000, hence "2FAF080".
    id += Hex(secondOfDay * 100000000 / 86400);
    return id;
}

QString UniqueId() { return UniqueIdFor(WorkstationName(), Now()); }

}  // namespace velmarp
