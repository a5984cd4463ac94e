// The backup of a server database whose location asks for TLS: pg_dump gets
// the mode and the CA file of the location, and the password, in its
// environment, never on its command line.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "db/ArchiveBackup.h"
#include "db/Connection.h"
#include "support/DbTestSupport.h"
#include "support/PgDumpRecorder.h"

namespace velmarp {
namespace {

TEST(ServerBackupPostgres, TheLocationsTlsSettingsReachPgDumpAndThePasswordStaysOffItsCommandLine) {
    test::TestDatabase db(db::Engine::PostgreSQL);
    db.connection().execute("CREATE TABLE Prova (Codice TEXT PRIMARY KEY)");
    const db::ConnectionSettings& s = db.settings();
    const QString location = QStringLiteral("postgresql://%1@/%2?host=%3&port=%4&sslmode=require&sslrootcert=%5")
                                 .arg(s.user, s.database, s.host)
                                 .arg(s.port)
                                 .arg("/etc/velmarp/ca.pem");
    test::PgDumpRecorder seen;
    ASSERT_TRUE(seen.ready());
    QTemporaryDir folder;
    const QString backup = BackupDatabase(location, QStringLiteral("segreta-di-prova"), folder.path());
    QFile copy(backup);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.read(5), "PGDMP");

    const QStringList arguments = seen.arguments();
    EXPECT_EQ(arguments.value(arguments.indexOf("--dbname") + 1), s.database) << arguments.join(' ').toStdString();
    EXPECT_FALSE(arguments.join(' ').contains("segreta")) << arguments.join(' ').toStdString();
    const QMap<QString, QString> environment = seen.environment();
    EXPECT_EQ(environment.value("PGSSLMODE"), "require");
    EXPECT_EQ(environment.value("PGSSLROOTCERT"), "/etc/velmarp/ca.pem");
    EXPECT_EQ(environment.value("PGPASSWORD"), "segreta-di-prova");
}

}  // namespace
}  // namespace velmarp
