#pragma once
// A value shown with a format string of the kind stored in data and
// templates ("#,##0.00", "dd/mm/yyyy", ...), with the fixed Italian
// separators. An empty format gives the value's default display.

#include "core/Value.h"

namespace velmarp::reports {

QString FormatForReport(const Value& value, const QString& format);

}  // namespace velmarp::reports
