#include "secrets/BaseDbPassword.h"

#include "secrets/SecretStore.h"

namespace velmarp {

namespace {
const QString kSecretKey = QStringLiteral("VELMARP/BaseDbPassword");
const QString kLocationKey = QStringLiteral("VELMARP/BaseDbPasswordLocation");
}

QString BaseDbPasswordSetting() {
    auto store = OpenSecretStore();
    return store ? store->readSecret(kSecretKey).value_or(QString()) : QString();
}

QString BaseDbPasswordLocation(const QString& current) {
    auto store = OpenSecretStore();
    const QString stored = store ? store->readSecret(kLocationKey).value_or(QString()) : QString();
    return stored.isEmpty() ? current : stored;
}

bool SaveBaseDbPassword(const QString& password, const QString& location) {
    auto store = OpenSecretStore();
    return store && store->writeSecret(kSecretKey, password) && store->writeSecret(kLocationKey, location);
}

}  // namespace velmarp
