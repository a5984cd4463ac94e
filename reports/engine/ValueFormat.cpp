#include "engine/ValueFormat.h"

#include "engine/ValueOps.h"

namespace velmarp::reports {

QString FormatForReport(const Value& value, const QString& format) {
    if (format.isEmpty() || value.isNull() || value.isEmpty()) return DisplayText(value);
    if (value.kind() == Value::Kind::DateTime) {
        QString qtFormat = format;
        qtFormat.replace(QLatin1String("mm"), QLatin1String("MM"));
        return value.toDateTime().toString(qtFormat);
    }
    const int dot = format.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    return AsDecimal(value).toItalian(decimals, format.contains(QLatin1Char(',')));
}

}  // namespace velmarp::reports
