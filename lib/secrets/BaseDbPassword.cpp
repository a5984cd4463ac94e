#include "secrets/BaseDbPassword.h"

#include "db/DatabaseLocation.h"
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
    if (!store) return current;
    const QString stored = store->readSecret(kLocationKey).value_or(QString());
    if (!stored.isEmpty()) return stored;
    // A password stored by an earlier version stays with the server location
    // it serves the first time it is looked for: weakened later, it asks.
    if (IsServerLocation(current) && !store->readSecret(kSecretKey).value_or(QString()).isEmpty())
        store->writeSecret(kLocationKey, current);
    return current;
}

bool SaveBaseDbPassword(const QString& password, const QString& location) {
    auto store = OpenSecretStore();
    return store && store->writeSecret(kSecretKey, password) && store->writeSecret(kLocationKey, location);
}

}  // namespace velmarp
