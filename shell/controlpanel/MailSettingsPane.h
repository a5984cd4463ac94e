#pragma once
// The control panel's page of the mail account this workstation sends from:
// sender, SMTP server, port, protection, login and the certificates trusted
// besides the system's. Stored in the user's settings ("Mail", the first and
// default account; any further accounts are kept as they are) with the
// password in the secret store, never in the settings.

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QSettings;

namespace velmarp {

class SecretStore;

class MailSettingsPane : public QWidget {
    Q_OBJECT
public:
    using SettingsOpener = std::function<std::unique_ptr<QSettings>()>;
    using SecretsOpener = std::function<std::unique_ptr<SecretStore>()>;
    MailSettingsPane(SettingsOpener openSettings, SecretsOpener openSecrets, QWidget* parent = nullptr);

    // Shows the stored account.
    void load();
    // Checks and stores what is typed; false (after saying why) when it is not stored.
    bool save();

    QLineEdit* field(const QString& name) const;
    QComboBox* protection() const { return tls_; }

private:
    SettingsOpener openSettings_;
    SecretsOpener openSecrets_;
    QLineEdit* sender_;
    QLineEdit* name_;
    QLineEdit* server_;
    QLineEdit* port_;
    QComboBox* tls_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLineEdit* caFile_;
};

}  // namespace velmarp
