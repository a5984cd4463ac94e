/*
 * Formats a date with zero-padded fields: 5 March 2024 gives "2024-03-05".
 */
#include "XmlFormat.h"

namespace velmarp {

QByteArray FormatDataXml(const QDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QByteArray(text);
}

}  // namespace velmarp
