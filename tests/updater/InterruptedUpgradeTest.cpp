/*
 * Checks that an upgrade killed partway leaves a company database as it was and does not block a
 * later upgrade. For each of three phases a helper process starts the upgrade, prints "WAITING"
 * when it gets there and is killed. The test then reopens the database, compares version, schema
 * and row checksums with those taken beforehand, and runs the upgrade again in its own process.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "CompanyFixture.h"
#include "CompanyUpgrade.h"
#include "db/DatabaseUse.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

class InterruptedUpgradeTest : public ::testing::TestWithParam<Engine> {};

// The helper reads its arguments by position: the phase as a number, the engine's name, then
// either the file path or host, port, user and database.
QStringList helperArguments(UpgradePhase phase, const ConnectionSettings& s) {
    QStringList args{QString::number(int(phase))};
    if (s.engine == Engine::SQLite) return args << "sqlite" << s.path;
    return args << "postgres" << s.host << QString::number(s.port) << s.user << s.database;
}

// The server ends a killed client's session (rolling it back) once it
// notices; a file's leftover log is read back by the next session.
void waitUntilFree(const ConnectionSettings& s) {
    if (s.engine == Engine::SQLite) return;
    EXPECT_FALSE(DatabaseInUse(s, std::chrono::seconds(60))) << "the killed upgrade's session did not end";
}

}  // namespace

TEST_P(InterruptedUpgradeTest, KilledHalfwayLeavesTheOldVersionAndANewRunSucceeds) {
    for (UpgradePhase phase : {UpgradePhase::Relations, UpgradePhase::DataSteps, UpgradePhase::Check}) {
        SCOPED_TRACE(int(phase));
        test::CompanyDatabase company(GetParam());
        QStringList schemaBefore, rowsBefore;
        {
            // The inner scope closes this connection before the helper starts, so the test holds
            // no session of its own during the upgrade.
            auto c = company.open();
            test::CreateWithRows(*c, test::Version1CompanyCatalogue());
            schemaBefore = test::SchemaLines(*c);
            rowsBefore = test::TableChecksums(*c);
        }
        QProcess helper;
        helper.start(QStringLiteral(VELMARP_UPGRADE_AND_WAIT), helperArguments(phase, company.settings()));
        ASSERT_TRUE(helper.waitForStarted());
        QByteArray said;
        // Output may arrive in pieces, so it is gathered until the marker is complete. The loop
        // also ends if the helper exits or stays silent for 30 seconds.
        while (!said.contains("WAITING") && helper.state() == QProcess::Running && helper.waitForReadyRead(30000))
            said += helper.readAllStandardOutput();
        ASSERT_TRUE(said.contains("WAITING")) << said.toStdString();
        helper.kill();
        helper.waitForFinished();
        waitUntilFree(company.settings());

        {
            // Reopened as a working session does: the old version, schema and rows.
            auto c = company.open();
            EXPECT_EQ(test::VersionRows(*c), QStringList{"schema 1"});
            EXPECT_EQ(test::SchemaLines(*c), schemaBefore);
            EXPECT_EQ(test::TableChecksums(*c), rowsBefore);
        }
        UpgradeOptions options;
        options.installedVersion = "2.6.0";
        const CompanyUpgradeResult again = UpgradeCompany(company.settings(), UpgradeType::Quick, options);
        EXPECT_TRUE(again.succeeded()) << again.error.toStdString();
    }
}

VELMARP_ON_BOTH_ENGINES(InterruptedUpgradeTest);
