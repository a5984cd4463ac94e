#include "secrets/BaseDbPassword.h"

#include "secrets/SecretStore.h"

namespace velmarp {

QString BaseDbPasswordSetting() {
    auto store = OpenSecretStore();
    return store ? store->readSecret(QStringLiteral("VELMARP/BaseDbPassword")).value_or(QString()) : QString();
}

}  // namespace velmarp
