// A company on the server whose location asks for TLS ("sslmode=require"
// with a CA file): the backup ("manutenzione\backup") and the copy sent to
// support ("manutenzione\senddb"), run through the dispatcher, start pg_dump
// with that mode and that CA file, as observed from pg_dump's side.

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "files/IniAccess.h"
#include "session/DatabaseLocation.h"
#include "support/PgDumpRecorder.h"

namespace velmarp::test {
namespace {

const QString kCaFile = QStringLiteral("/etc/velmarp/ca-studio.pem");

class ServerCopiesOverTls : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        const QString location = app().DBAzienda + "&sslmode=require&sslrootcert=" + kCaFile;
        app().cnnb->execute("UPDATE TabDitte SET PercorsoMDB = ? WHERE Codice_Ditta = 'DEMO'", {Value(location)});
        host_.logins = {{"Administrator"}};
        ASSERT_TRUE(session_->RestartSession());
        ASSERT_TRUE(app().DBAzienda.contains("sslmode=require")) << app().DBAzienda.toStdString();
    }
    // pg_dump's last run dumped the company's database with the location's TLS settings.
    void expectDumpedOverTls() {
        const QStringList arguments = seen_.arguments();
        EXPECT_EQ(arguments.value(arguments.indexOf("--dbname") + 1), LocationSettings(app().DBAzienda).database)
            << arguments.join(' ').toStdString();
        EXPECT_EQ(seen_.environment().value("PGSSLMODE"), "require");
        EXPECT_EQ(seen_.environment().value("PGSSLROOTCERT"), kCaFile);
    }

    PgDumpRecorder seen_;
};

TEST_P(ServerCopiesOverTls, BackupAndSupportCopyGivePgDumpTheLocationsTlsSettings) {
    ASSERT_TRUE(seen_.ready());

    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Ok};
    dispatcher().RunCommand(QStringLiteral("manutenzione\\backup"));
    EXPECT_TRUE(prompter_.shown.last().startsWith("Copia di sicurezza eseguita correttamente"))
        << prompter_.shown.last().toStdString();
    expectDumpedOverTls();

    // Support's server is not reachable: the copy is made before the transfer fails.
    seen_.clear();
    IniWrite("Assistenza", "ServerFTP", "127.0.0.1:1", iniFile());
    IniWrite("Assistenza", "UtenteFTP", "studio", iniFile());
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Ok};
    dispatcher().RunCommand(QStringLiteral("manutenzione\\senddb"));
    EXPECT_FALSE(seen_.arguments().isEmpty());
    expectDumpedOverTls();
}

INSTANTIATE_TEST_SUITE_P(Postgres, ServerCopiesOverTls, ::testing::Values(db::Engine::PostgreSQL), EngineTestName);

}  // namespace
}  // namespace velmarp::test
