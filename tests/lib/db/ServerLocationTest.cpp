// A server location's TLS settings reach the PostgreSQL client library.
#include <gtest/gtest.h>

#include "db/Connection.h"
#include "db/DatabaseLocation.h"
#include "db/DbError.h"
#include "support/DbTestSupport.h"

namespace velmarp {
namespace {

TEST(ServerLocation, TheLocationCarriesTheTlsModeAndTheCertificateAuthority) {
    const db::ConnectionSettings s = LocationSettings(
        QStringLiteral("postgresql://studio@db.example.it:5433/velmarp?sslmode=verify-full&sslrootcert=/etc/velmarp/ca.pem"));
    EXPECT_EQ(s.host, "db.example.it");
    EXPECT_EQ(s.sslMode, "verify-full");
    EXPECT_EQ(s.sslRootCert, "/etc/velmarp/ca.pem");
    // A company beside it keeps the same settings.
    const db::ConnectionSettings company = LocationSettings(
        CompanyLocation(QStringLiteral("postgresql://studio@db.example.it/velmarp?sslmode=verify-full"), "DEMO", {}));
    EXPECT_EQ(company.database, "velmarp_demo");
    EXPECT_EQ(company.sslMode, "verify-full");
}

TEST(ServerLocationPostgres, TheTlsModeReachesTheClientLibrary) {
    const db::ConnectionSettings server = test::PostgresTestServer();
    const QString base = QStringLiteral("postgresql://%1@/%2?host=%3&port=%4&sslmode=")
                             .arg(server.user, server.database, server.host)
                             .arg(server.port);
    EXPECT_NO_THROW(db::OpenConnection(LocationSettings(base + "prefer")));
    try {
        db::OpenConnection(LocationSettings(base + "nessuna"));
        ADD_FAILURE() << "an unknown mode was not refused";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("sslmode")) << e.what();
    }
}

}  // namespace
}  // namespace velmarp
