/*
 * Compares the state with the two named constants; other values give a null QString.
 */
#include "records/ServiceStates.h"

namespace velmarp::services {

QString ServiceStateText(int stato) {
    if (stato == ServiceNew) return QStringLiteral("Nuovo");
    if (stato == ServiceBilled) return QStringLiteral("Fatturato");
    return QString();
}

}  // namespace velmarp::services
