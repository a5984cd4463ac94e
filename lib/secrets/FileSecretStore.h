#pragma once
// Secrets kept in one JSON file readable and writable by its owner only
// (mode 0600, in a 0700 folder). Each change rewrites the file atomically, so
// a failed write leaves the previous secrets intact.

#include <QJsonObject>

#include "secrets/SecretStore.h"

namespace velmarp {

class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(QString folder);

    std::optional<QString> readSecret(const QString& key) override;
    bool writeSecret(const QString& key, const QString& value) override;
    bool removeSecret(const QString& key) override;

    QString filePath() const;

private:
    std::optional<QJsonObject> load() const;
    bool save(const QJsonObject& secrets) const;

    QString folder_;
};

}  // namespace velmarp
