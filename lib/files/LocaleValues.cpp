/*
 * A constant lookup through one switch, with no state and no query of the system's locale: index 5
 * yields a number, the other indexes text.
 */
#include "files/LocaleValues.h"

namespace velmarp {

Value GetLocaleValue(int index) {
    switch (index) {
    case 0: return QStringLiteral(";");
    case 1: return QStringLiteral("/");
    case 2: return QStringLiteral(":");
    case 3: return QStringLiteral("\u20AC");
    case 4: return QStringLiteral(",");
    case 5: return 2;
    case 6: return QStringLiteral(".");
    case 7: return QStringLiteral("3;0");
    case 8: return QStringLiteral("0410");
    default: return QString();
    }
}

}  // namespace velmarp
