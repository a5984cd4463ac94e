#pragma once
// Secrets in the desktop keyring (Secret Service, KWallet) through qtkeychain,
// under the service name "VELMARP".

#include "secrets/SecretStore.h"

namespace velmarp {

class KeyringSecretStore : public SecretStore {
public:
    // Whether a keyring answers on this session (asked once per run).
    static bool available();

    std::optional<QString> readSecret(const QString& key) override;
    bool writeSecret(const QString& key, const QString& value) override;
    bool removeSecret(const QString& key) override;
};

}  // namespace velmarp
