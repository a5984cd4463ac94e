// The copy of the company database sent to support: a consistent snapshot on
// both engines, sent to a real FTPS server on loopback, and every failure
// reported.
#include <QDir>
#include <functional>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "mainwindow/DatabaseSnapshot.h"
#include "mainwindow/SupportUpload.h"
#include "support/DbTestSupport.h"
#include "support/LocalServer.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;

namespace {

// Checks the copy of a company database, first as a file written to disk and then as an upload
// over FTPS. The snapshot tests run on both engines and look into the written file. The upload
// tests use a SQLite database and a local server whose root is a temporary folder, so the file
// that arrives can be opened and queried. SupportUploadTest starts the server and fills in working
// settings, and send() runs the upload while collecting its status texts. Messages to the user go
// to a scripted prompter, so an answer has to be queued before each call that shows one.
class DatabaseSnapshotTest : public ::testing::TestWithParam<db::Engine> {};

TEST_P(DatabaseSnapshotTest, CopiesTheOpenDatabaseIntoOneFile) {
    test::TestDatabase db(GetParam());
    db.connection().execute("CREATE TABLE Prova (Codice TEXT PRIMARY KEY, Nome TEXT)");
    db.connection().execute("INSERT INTO Prova VALUES ('C001', 'Rossi')");
    QTemporaryDir dir;
    const QString file = WriteDatabaseSnapshot(db.connection(), db.settings(), dir.path(), "DEMO");
    QFile copy(file);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    if (GetParam() == db::Engine::SQLite) {
        EXPECT_EQ(file, dir.filePath("DEMO.db"));
        // Opening the file only proved that it can be read. The handle is released before the same
        // file is opened as a database.
        copy.close();
        db::ConnectionSettings s;
        s.path = file;
        EXPECT_EQ(db::OpenConnection(s)->query("SELECT Nome FROM Prova").text("Nome"), "Rossi");
        // Not inside a transaction, where the copy would not be consistent.
        db::Transaction tx = db.connection().transaction();
        EXPECT_THROW(WriteDatabaseSnapshot(db.connection(), db.settings(), dir.path(), "DEMO2"), AppError);
    } else {
        EXPECT_EQ(file, dir.filePath("DEMO.dump"));
        // PGDMP is the signature at the start of a pg_dump archive in custom format.
        EXPECT_TRUE(copy.read(5) == "PGDMP");
    }
}

VELMARP_ON_BOTH_ENGINES(DatabaseSnapshotTest);

class SupportUploadTest : public ::testing::Test {
protected:
    // The certificate comes first because the server receives its files as arguments. The folder
    // assistenza must exist before an upload, as a missing folder is one of the reported failures.
    void SetUp() override {
        ASSERT_TRUE(test::MakeTestCertificate(certs_.path()));
        QDir(root_.path()).mkpath("assistenza");
        server_ = std::make_unique<test::LocalServer>(
            "ftp_server.py", QStringList{"--root", root_.path(), "--user", "studio", "--password", "segreta",
                                         "--cert", certs_.filePath("cert.pem"), "--key", certs_.filePath("key.pem")});
        ASSERT_TRUE(server_->started()) << server_->error().toStdString();
        db_.connection().execute("CREATE TABLE Prova (Codice TEXT PRIMARY KEY)");
        db_.connection().execute("INSERT INTO Prova VALUES ('C001')");
        // The port is known only from the running server, so the address is put together after the
        // start. The server's own certificate doubles as the CA file, which is what lets the
        // client accept it.
        ftp_ = {QStringLiteral("127.0.0.1:%1").arg(server_->port()), "studio", "segreta", "assistenza",
                certs_.filePath("cert.pem"), false};
    }
    bool send() {
        return FTPSendDataBase(db_.connection(), db_.settings(), "DEMO", ftp_,
                               [this](const QString& t) { status_ << t; });
    }

    // Members are destroyed in reverse order, so the server goes before the folders that hold its
    // certificate and its root.
    QTemporaryDir certs_, root_;
    std::unique_ptr<test::LocalServer> server_;
    test::TestDatabase db_{db::Engine::SQLite};
    SupportFtpSettings ftp_;
    QStringList status_;
    test::ScriptedPrompter prompter_;
};

TEST_F(SupportUploadTest, SendsTheCopyOverFtps) {
    prompter_.answer(PromptAnswer::Ok);
    ASSERT_TRUE(send());
    EXPECT_EQ(prompter_.asked().back().text, "Archivio trasferito correttamente!");
    EXPECT_TRUE(status_.contains("Trasferimento in corso... (100 %...)"));
    // The last status text is empty: the progress line is cleared at the end of a transfer.
    EXPECT_EQ(status_.last(), "");
    db::ConnectionSettings s;
    s.path = root_.filePath("assistenza/DEMO.db");
    EXPECT_EQ(db::OpenConnection(s)->query("SELECT Codice FROM Prova").text("Codice"), "C001");
}

TEST_F(SupportUploadTest, EveryFailureIsReported) {
    // Each case spoils one setting through change, and message is compared as a prefix, so the
    // rest of the warning may vary.
    struct Case {
        const char* what;
        std::function<void(SupportFtpSettings&)> change;
        const char* message;  // the start of the warning
    } cases[] = {
        {"no server", [](SupportFtpSettings& f) { f.host.clear(); },
         "Il server FTP dell'assistenza non è impostato"},
        {"wrong password", [](SupportFtpSettings& f) { f.password = "sbagliata"; }, "Impossibile connettersi"},
        {"missing folder", [](SupportFtpSettings& f) { f.folder = "nessuna"; }, "Impossibile accedere alla cartella"},
        {"untrusted certificate", [](SupportFtpSettings& f) { f.caFile.clear(); }, "Impossibile connettersi"},
    };
    const SupportFtpSettings good = ftp_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting again from the working settings keeps the change of one case out of the next.
        ftp_ = good;
        c.change(ftp_);
        prompter_.answer(PromptAnswer::Ok);
        EXPECT_FALSE(send());
        EXPECT_TRUE(prompter_.asked().back().text.startsWith(c.message)) << prompter_.asked().back().text.toStdString();
        EXPECT_EQ(prompter_.asked().back().icon, PromptIcon::Warning);
    }
    // One check after the loop covers all the cases, because root_ is new for this test and no
    // successful upload has run in it.
    EXPECT_FALSE(QFile::exists(root_.filePath("assistenza/DEMO.db")));
}

}  // namespace
