#pragma once
// Text written into XML files: character escaping for the electronic
// invoice and the element values of the older invoice layout.

#include <QString>

#include "core/Value.h"

namespace velmarp {

// Escapes "&" (first, so that an entity already in the text is escaped too),
// "<", ">", the apostrophe, grave accent and typographic single quotes
// ("&apos;"), the double quote and typographic double quotes ("&quot;");
// the euro sign becomes "eu" and the en and em dashes "-".
QString XmlEscape(const QString& text);

// How XmlValue writes a value.
enum XmlValueKind {
    XmlKindText = 0,           // escaped like XmlEscape, but the euro sign, typographic
                               // double quotes and dashes stay as they are
    XmlKindNumber = 1,         // FormatAs with the format (default "0.00"), every "," made "."
    XmlKindAmount = 2,         // as XmlKindNumber
    XmlKindFlag = 3,           // "true" or "false"
    XmlKindDate = 4,           // "YYYY-MM-DD"; format "longdate": "YYYY-MM-DD hh:mm"
    XmlKindGeneralNumber = 5,  // FormatAs "general number": the Italian decimal comma stays
};

// The value as element text of the given kind (an XmlValueKind). Any other
// kind, and a date kind with another format, give the value's own text: its
// text as the system shows it (FormatAsText with no format).
QString XmlValue(const Value& value, int kind, const QString& format = QString());

}  // namespace velmarp
