#include "secrets/BaseDbPassword.h"

#include "secrets/SecretStore.h"

namespace velmarp {

namespace {
const QString kSecretKey = QStringLiteral("VELMARP/BaseDbPassword");
}

QString BaseDbPasswordSetting() {
    auto store = OpenSecretStore();
    return store ? store->readSecret(kSecretKey).value_or(QString()) : QString();
}

bool SaveBaseDbPassword(const QString& password) {
    auto store = OpenSecretStore();
    return store && store->writeSecret(kSecretKey, password);
}

}  // namespace velmarp
