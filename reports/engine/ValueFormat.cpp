/*
 * Sends a value without a format to DisplayText and a formatted one to FormatAsText.
 */
#include "engine/ValueFormat.h"

#include "engine/ValueOps.h"
#include "text/ValueFormat.h"

namespace velmarp::reports {

QString FormatForReport(const Value& value, const QString& format) {
    if (format.isEmpty()) return DisplayText(value);
    return FormatAsText(value, format);
}

}  // namespace velmarp::reports
