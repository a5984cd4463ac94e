/*
 * Saves mail settings to an INI file, loads them again and compares the two, with the password
 * kept apart in a secret store. The second test loads hand-written keys to see what replaces a
 * mode that is not recognised and a timeout that is absent.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "mail/MailSettings.h"
#include "secrets/FileSecretStore.h"

namespace velmarp {
namespace {

TEST(MailSettings, RoundTripWithThePasswordOnlyInTheSecretStore) {
    QTemporaryDir dir;
    MailSettings s;
    s.caFile = QStringLiteral("/etc/ssl/ufficio.pem");
    s.timeoutSeconds = 45;
    s.debugRecipient = QStringLiteral("prove@example.it");
    // Port 0 stands for the default of the TLS mode, which EffectivePort turns into 587 for
    // StartTls. The second account has a port of its own, 2465, and keeps it.
    s.accounts.push_back({QStringLiteral("studio@example.it"), QStringLiteral("Studio Bianchi è"),
                          QStringLiteral("smtp.example.it"), 0, MailTlsMode::StartTls, QStringLiteral("studio")});
    s.accounts.push_back({QStringLiteral("paghe@example.it"), QString(), QStringLiteral("smtp.example.it"), 2465,
                          MailTlsMode::Implicit, QString()});
    FileSecretStore secrets(dir.filePath(QStringLiteral("secrets")));
    ASSERT_TRUE(SetMailPassword(secrets, s.accounts[0], QStringLiteral("segreta")));
    const QString ini = dir.filePath(QStringLiteral("user.ini"));
    {
        // The block ends before the file is read: QSettings writes pending changes when it is
        // destroyed, so the second object loads from disk.
        QSettings store(ini, QSettings::IniFormat);
        SaveMailSettings(store, s);
    }
    QSettings store(ini, QSettings::IniFormat);
    const MailSettings back = LoadMailSettings(store);
    EXPECT_EQ(back.caFile, s.caFile);
    EXPECT_EQ(back.timeoutSeconds, 45);
    EXPECT_EQ(back.debugRecipient, s.debugRecipient);
    ASSERT_EQ(back.accounts.size(), 2u);
    EXPECT_EQ(back.accounts[0].displayName, s.accounts[0].displayName);
    EXPECT_EQ(back.accounts[0].tls, MailTlsMode::StartTls);
    EXPECT_EQ(EffectivePort(back.accounts[0]), 587);
    EXPECT_EQ(back.accounts[1].tls, MailTlsMode::Implicit);
    EXPECT_EQ(EffectivePort(back.accounts[1]), 2465);
    // The result points into back.accounts, so it is valid only while that vector is unchanged.
    EXPECT_EQ(FindMailAccount(back, QStringLiteral("paghe@example.it")), &back.accounts[1]);
    EXPECT_EQ(FindMailAccount(back, QStringLiteral("PAGHE@example.it")), nullptr);  // exact comparison
    // The key is made from the loaded account. The password is found only if the fields that form
    // the key came through the round trip unchanged.
    EXPECT_EQ(secrets.readSecret(MailPasswordKey(back.accounts[0])), QStringLiteral("segreta"));

    // Searches the raw bytes of the file, so the password would be noticed under whatever key it
    // had been written.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("segreta"));
}

TEST(MailSettings, UnknownTlsModeKeepsEncryption) {
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("u.ini")), QSettings::IniFormat);
    // This is how QSettings lays out an array: a size entry, then groups numbered from 1.
    store.setValue(QStringLiteral("Mail/Accounts/size"), 1);
    store.setValue(QStringLiteral("Mail/Accounts/1/Sender"), QStringLiteral("a@example.it"));
    store.setValue(QStringLiteral("Mail/Accounts/1/Tls"), QStringLiteral("boh"));
    const MailSettings s = LoadMailSettings(store);
    ASSERT_EQ(s.accounts.size(), 1u);
    // An unreadable mode falls back to StartTls rather than to a plain connection, and the missing
    // timeout becomes 60 seconds.
    EXPECT_EQ(s.accounts[0].tls, MailTlsMode::StartTls);
    EXPECT_EQ(s.timeoutSeconds, 60);
}

}  // namespace
}  // namespace velmarp
