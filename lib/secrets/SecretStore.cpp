#include "secrets/SecretStore.h"

#include <QStandardPaths>

#include "secrets/FileSecretStore.h"
#include "secrets/KeyringSecretStore.h"

namespace velmarp {

QString SecretFileFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/VELMARP");
}

std::unique_ptr<SecretStore> OpenSecretStore() {
    if (KeyringSecretStore::available()) return std::make_unique<KeyringSecretStore>();
    return std::make_unique<FileSecretStore>(SecretFileFolder());
}

}  // namespace velmarp
