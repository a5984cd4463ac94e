/*
 * Moves the mail settings between memory and the "Mail" group of the store, and answers what
 * depends on an account: its port, its password key, which account belongs to an address. Loading
 * and saving must use the same key names and TLS names, or a saved value comes back as its
 * default. Passwords take another way, through SetMailPassword into the secret store.
 */
#include "mail/MailSettings.h"

#include "secrets/SecretStore.h"

namespace velmarp {

namespace {

QString TlsName(MailTlsMode mode) {
    switch (mode) {
    case MailTlsMode::Implicit: return QStringLiteral("implicit");
    case MailTlsMode::None: return QStringLiteral("none");
    case MailTlsMode::StartTls: break;
    }
    return QStringLiteral("starttls");
}

// Anything unknown keeps encryption on.
MailTlsMode TlsFromName(const QString& name) {
    if (name.compare(QLatin1String("implicit"), Qt::CaseInsensitive) == 0) return MailTlsMode::Implicit;
    if (name.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return MailTlsMode::None;
    return MailTlsMode::StartTls;
}

}  // namespace

int EffectivePort(const MailAccount& account) {
    // A port of 0 or less means none was chosen: port 0 with Implicit gives 465, while port 2525
    // stays 2525 in every mode.
    if (account.port > 0) return account.port;
    switch (account.tls) {
    case MailTlsMode::Implicit: return 465;
    case MailTlsMode::None: return 25;
    case MailTlsMode::StartTls: break;
    }
    return 587;
}

const MailAccount* FindMailAccount(const MailSettings& settings, const QString& address) {
    // The pointer leads into settings.accounts and is good only while that vector is unchanged; of
    // two accounts with the same sender the first wins.
    for (const MailAccount& a : settings.accounts)
        if (a.sender == address) return &a;
    return nullptr;
}

MailSettings LoadMailSettings(QSettings& store) {
    MailSettings s;
    store.beginGroup(QStringLiteral("Mail"));
    s.caFile = store.value(QStringLiteral("CaFile")).toString();
    s.timeoutSeconds = store.value(QStringLiteral("TimeoutSeconds"), 60).toInt();
    // The default above serves only a missing key; text that is no number reads as 0 and is caught
    // here, like a negative value.
    if (s.timeoutSeconds <= 0) s.timeoutSeconds = 60;
    s.debugRecipient = store.value(QStringLiteral("DebugRecipient")).toString();
    const int n = store.beginReadArray(QStringLiteral("Accounts"));
    for (int i = 0; i < n; ++i) {
        store.setArrayIndex(i);
        MailAccount a;
        a.sender = store.value(QStringLiteral("Sender")).toString();
        a.displayName = store.value(QStringLiteral("DisplayName")).toString();
        a.server = store.value(QStringLiteral("Server")).toString();
        a.port = store.value(QStringLiteral("Port"), 0).toInt();
        a.tls = TlsFromName(store.value(QStringLiteral("Tls")).toString());
        a.user = store.value(QStringLiteral("User")).toString();
        s.accounts.push_back(a);
    }
    store.endArray();
    store.endGroup();
    return s;
}

void SaveMailSettings(QSettings& store, const MailSettings& settings) {
    store.beginGroup(QStringLiteral("Mail"));
    // Clears the whole group first: saving two accounts over three would otherwise leave the third
    // one's keys behind.
    store.remove(QString());
    store.setValue(QStringLiteral("CaFile"), settings.caFile);
    store.setValue(QStringLiteral("TimeoutSeconds"), settings.timeoutSeconds);
    store.setValue(QStringLiteral("DebugRecipient"), settings.debugRecipient);
    store.beginWriteArray(QStringLiteral("Accounts"), int(settings.accounts.size()));
    for (int i = 0; i < int(settings.accounts.size()); ++i) {
        const MailAccount& a = settings.accounts[size_t(i)];
        store.setArrayIndex(i);
        store.setValue(QStringLiteral("Sender"), a.sender);
        store.setValue(QStringLiteral("DisplayName"), a.displayName);
        store.setValue(QStringLiteral("Server"), a.server);
        store.setValue(QStringLiteral("Port"), a.port);
        store.setValue(QStringLiteral("Tls"), TlsName(a.tls));
        store.setValue(QStringLiteral("User"), a.user);
    }
    store.endArray();
    store.endGroup();
}

QString MailPasswordKey(const MailAccount& account) {
    return QStringLiteral("mail/") + account.sender;
}

bool SetMailPassword(SecretStore& secrets, const MailAccount& account, const QString& password) {
    return secrets.writeSecret(MailPasswordKey(account), password);
}

}  // namespace velmarp
