// A server location's TLS settings reach the PostgreSQL client library, and
// decide where the held server password may go.
#include <gtest/gtest.h>

#include "db/Connection.h"
#include "db/DatabaseLocation.h"
#include "db/DbError.h"
#include "db/ServerPasswords.h"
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

// The password held for a location goes to another only on the same server
// with TLS settings no weaker; a server verified against another root
// certificate is another server, and the held one is asked for nowhere else.
TEST(ServerLocation, TheHeldPasswordGoesOnlyWhereTlsIsNoWeaker) {
    const QString server = QStringLiteral("postgresql://studio@db.example.it:5433/velmarp");
    const auto at = [&server](const char* query) { return server + QString::fromLatin1(query); };
    const struct {
        QString heldFor, location;
        bool serves;
    } cases[] = {
        {server, server, true},
        {server, at("?sslmode=prefer"), true},
        {server, at("?sslmode=require"), true},
        {server, at("?sslmode=allow"), false},
        {server, at("?sslmode=disable"), false},
        {server, at("?sslmode=strano"), false},
        {at("?sslmode=require"), server, false},
        {at("?sslmode=require"), at("?sslmode=verify-ca&sslrootcert=/tmp/altra.pem"), true},
        {at("?sslmode=verify-ca&sslrootcert=/etc/ca.pem"), at("?sslmode=verify-full&sslrootcert=/etc/ca.pem"), true},
        {at("?sslmode=verify-ca&sslrootcert=/etc/ca.pem"), at("?sslmode=verify-full&sslrootcert=/tmp/altra.pem"), false},
        {at("?sslmode=verify-full&sslrootcert=/etc/ca.pem"), at("?sslmode=verify-full"), false},
        {at("?sslmode=verify-full&sslrootcert=/etc/ca.pem"), at("?sslmode=verify-ca&sslrootcert=/etc/ca.pem"), false},
        {at("?sslmode=VERIFY-FULL&sslrootcert=/etc/ca.pem"), at("?sslmode=verify-full&sslrootcert=/etc/ca.pem"), true},
        {server, QStringLiteral("postgresql://studio@db.example.it:5432/velmarp"), false},
        {server, QStringLiteral("postgresql://studio@altro.example.it:5433/velmarp"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.heldFor + " -> " + c.location).toStdString());
        EXPECT_EQ(HeldPasswordServes(c.location, c.heldFor), c.serves);
        // The passwords a run sends follow the same rule.
        int asked = 0;
        const ServerPasswords passwords([&c] { return c.heldFor; }, [] { return QStringLiteral("segreta"); },
                                        [&asked](const QString&, const QString&) {
                                            ++asked;
                                            return std::optional<QString>(QStringLiteral("propria"));
                                        });
        EXPECT_EQ(passwords.passwordFor(c.location), c.serves ? "segreta" : "propria");
        EXPECT_EQ(asked, c.serves ? 0 : 1);
    }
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
