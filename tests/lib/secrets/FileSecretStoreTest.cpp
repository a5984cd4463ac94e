/*
 * Checks that secrets survive from one store object to the next, that file and folder are closed
 * to other users, and that damaged content is left as found. The stores work on temporary folders
 * and share state only through the file on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "secrets/FileSecretStore.h"

namespace velmarp {
namespace {

mode_t ModeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type bits, leaving the permissions to compare with 0600 or 0700.
    return st.st_mode & 0777;
}

TEST(FileSecretStore, KeepsSecretsReadableByTheOwnerOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("VELMARP"));
    FileSecretStore store(folder);
    EXPECT_FALSE(store.readSecret(QStringLiteral("mail/studio@example.it")).has_value());

    ASSERT_TRUE(store.writeSecret(QStringLiteral("mail/studio@example.it"), QStringLiteral("pà55\"wörd")));
    ASSERT_TRUE(store.writeSecret(QStringLiteral("ftp/support"), QStringLiteral("x")));
    EXPECT_EQ(ModeOf(store.filePath()), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);

    // A second store on the same folder (the next run) reads what the first wrote.
    FileSecretStore again(folder);
    EXPECT_EQ(again.readSecret(QStringLiteral("mail/studio@example.it")), QStringLiteral("pà55\"wörd"));
    ASSERT_TRUE(again.writeSecret(QStringLiteral("ftp/support"), QStringLiteral("y")));
    // The first store must see the second one's change, so it can't answer from values it read
    // earlier.
    EXPECT_EQ(store.readSecret(QStringLiteral("ftp/support")), QStringLiteral("y"));

    EXPECT_TRUE(store.removeSecret(QStringLiteral("ftp/support")));
    // Removing a secret that is already gone counts as success.
    EXPECT_TRUE(store.removeSecret(QStringLiteral("ftp/support")));
    EXPECT_FALSE(store.readSecret(QStringLiteral("ftp/support")).has_value());
    EXPECT_TRUE(store.readSecret(QStringLiteral("mail/studio@example.it")).has_value());
}

TEST(FileSecretStore, ADamagedFileIsNeverOverwritten) {
    QTemporaryDir dir;
    FileSecretStore store(dir.path());
    {
        QFile f(store.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
    }
    EXPECT_FALSE(store.readSecret(QStringLiteral("k")).has_value());
    // Writing must fail here: starting afresh from unreadable content would wipe out the secrets
    // still in the file.
    EXPECT_FALSE(store.writeSecret(QStringLiteral("k"), QStringLiteral("v")));
    QFile f(store.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "{ not json");
}

}  // namespace
}  // namespace velmarp
