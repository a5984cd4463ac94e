/*
 * Chooses the store afresh at each opening: the installed opener first, then the keyring, then the
 * file. The keyring's availability is settled once per run, so without an opener the choice stays
 * the same. What an opener returns is passed on unchanged, null included.
 */
#include "secrets/SecretStore.h"

#include <QStandardPaths>

#include "secrets/FileSecretStore.h"
#include "secrets/KeyringSecretStore.h"

namespace velmarp {

QString SecretFileFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/VELMARP");
}

namespace {
std::function<std::unique_ptr<SecretStore>()> installedOpener;
}

void SetSecretStoreOpener(std::function<std::unique_ptr<SecretStore>()> opener) {
    installedOpener = std::move(opener);
}

std::unique_ptr<SecretStore> OpenSecretStore() {
    if (installedOpener) return installedOpener();
    if (KeyringSecretStore::available()) return std::make_unique<KeyringSecretStore>();
    return std::make_unique<FileSecretStore>(SecretFileFolder());
}

}  // namespace velmarp
