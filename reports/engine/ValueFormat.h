#pragma once
// A value as a report shows it: with a format string, through the program's
// one formatter (text/ValueFormat.h, fixed Italian separators); without one,
// the report's default display (DisplayText).

#include "core/Value.h"

namespace velmarp::reports {

QString FormatForReport(const Value& value, const QString& format);

}  // namespace velmarp::reports
