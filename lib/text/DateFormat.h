#pragma once
// Dates and times written through a date section of a format (see
// ValueFormat.h): Italian day and month names, "/" and ":" separators.

#include <QDateTime>
#include <QString>
#include <optional>

#include "text/FormatScan.h"

namespace velmarp {

QString FormatDate(const QDateTime& value, const FormatSection& section);

// "dd/mm/yyyy", "hh:nn:ss" or both: the date alone at midnight, the time
// alone on day zero of the serial calendar (30/12/1899).
QString GeneralDateText(const QDateTime& value);

// Dates as day numbers with the time as a fraction, day 0 being 30/12/1899
// (how stored formats see dates); negative days keep a positive time.
std::optional<QDateTime> DateFromSerial(double serial);
double SerialFromDate(const QDateTime& value);

}  // namespace velmarp
