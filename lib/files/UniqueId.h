#pragma once
// A text of hexadecimal digits unique to a workstation and a second, used as
// a file-name suffix (a report saved beside its template).

#include <QDateTime>
#include <QString>

namespace velmarp {

// UniqueIdFor(WorkstationName(), Now()).
QString UniqueId();

// The hexadecimal code (upper case, no leading zeros) of each character of
// the workstation name in the ANSI code page, "2A" (the code of "*"), the day
// number counted from 30 December 1899 rounded to the nearest day (from noon
// on, the next day's number), and the time of day as a fraction of a day
// times 10^8, whole part.
QString UniqueIdFor(const QString& workstation, const QDateTime& at);

}  // namespace velmarp
