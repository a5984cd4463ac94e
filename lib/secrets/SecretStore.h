#pragma once
// Where passwords and other secrets live: the desktop keyring when one is
// running, else a file that only the user can read. Secrets never go into the
// database, the INI file or the logs.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmarp {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret stored under the key; nullopt when there is none or it cannot be read.
    virtual std::optional<QString> readSecret(const QString& key) = 0;
    // Stores (replacing) the secret; false when it could not be stored.
    virtual bool writeSecret(const QString& key, const QString& value) = 0;
    // Forgets the secret; true also when there was none.
    virtual bool removeSecret(const QString& key) = 0;
};

// The user's secret store: the keyring when it answers, else the file
// "secrets.json" in the user's VELMARP configuration folder; or the store the
// installed opener gives.
std::unique_ptr<SecretStore> OpenSecretStore();
// Replaces the user's store (a test's own file store); an empty opener restores it.
void SetSecretStoreOpener(std::function<std::unique_ptr<SecretStore>()> opener);

// The folder of the file store used when no keyring answers.
QString SecretFileFolder();

}  // namespace velmarp
