#pragma once
// The mail accounts this workstation sends from and how to reach their
// servers. Kept in the per-user settings store under "Mail"; each account's
// password is a secret (see secrets/SecretStore.h), never a setting.

#include <QSettings>
#include <QString>
#include <vector>

namespace velmarp {

class SecretStore;

enum class MailTlsMode {
    StartTls,  // plain connection upgraded with STARTTLS, which is required
    Implicit,  // TLS from the first byte ("smtps")
    None,      // no encryption: only for a relay inside the office
};

struct MailAccount {
    QString sender;       // the address messages go out from; chooses the account
    QString displayName;  // shown beside the address; may be empty
    QString server;
    int port = 0;  // 0: the usual port of the TLS mode (587, 465, 25)
    MailTlsMode tls = MailTlsMode::StartTls;
    QString user;  // empty: the server takes mail without login
};

struct MailSettings {
    std::vector<MailAccount> accounts;  // the first is the default account
    QString caFile;                     // certificates trusted besides the system's
    int timeoutSeconds = 60;            // for connecting, and for a transfer that stalls
    QString debugRecipient;             // where batch mailing sends everything in debug mode
};

int EffectivePort(const MailAccount& account);

// The account whose sender equals the address exactly; nullptr when none does.
const MailAccount* FindMailAccount(const MailSettings& settings, const QString& address);

MailSettings LoadMailSettings(QSettings& store);
void SaveMailSettings(QSettings& store, const MailSettings& settings);

// Key of the account's password in the secret store.
QString MailPasswordKey(const MailAccount& account);
bool SetMailPassword(SecretStore& secrets, const MailAccount& account, const QString& password);

}  // namespace velmarp
