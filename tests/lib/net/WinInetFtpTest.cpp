/*
 * Runs WinInet's FTP calls against loopback servers and checks the result at both ends: return
 * codes and handles on the client, files in the server's folder on disk. One TLS server is shared
 * by the suite, while the plain FTP test starts its own. Most tests go through connectTls(), which
 * opens the internet session, logs in and enters "incoming" in one FTPConnect call; the plain test
 * takes those steps one by one. The later calls need the connection number this yields, and a
 * close sets it back to 0.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/LocalServer.h"
#include "lib/net/NetTestServers.h"
#include "net/WinInet.h"

namespace velmarp {
namespace {

using test::LocalServer;

// Byte i is (i * 7 + 3) modulo 256: 3, 10, 17, 24 and so on. As 7 is odd, the pattern runs through
// all 256 values before it repeats, CR, LF and zero included, so a line end conversion or a stop
// at a zero byte would show.
QByteArray Bytes(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b.append(char((i * 7 + 3) & 0xFF));
    return b;
}

// Returns void because ASSERT_TRUE leaves the function it stands in with a plain return.
void WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The marker keeps a file that is absent apart from one that is empty, which the upload of 0 bytes
// depends on.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An FTP server on loopback: TLS required, or plain FTP without machine listings.
class FtpServer {
public:
    explicit FtpServer(bool tls) {
        QDir(root.path()).mkpath(QStringLiteral("incoming"));
        QStringList args{"--root", root.path(), "--user", "studio", "--password", "pa55;word"};
        if (tls) args << "--cert" << test::TestCaFile() << "--key" << test::TestKeyFile();
        else args << "--no-mlsd";
        server = std::make_unique<LocalServer>(QStringLiteral("ftp_server.py"), args);
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server->port()); }
    QString incoming(const QString& name) const { return root.path() + "/incoming/" + name; }

    // Declared before the server so that it is destroyed after it: the folder must outlast the
    // process serving it.
    QTemporaryDir root;
    std::unique_ptr<LocalServer> server;
};

class WinInetFtp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(test::TestCertificateFolder().isEmpty());
        // What a test leaves in this server's "incoming" folder is still there for the next one,
        // so a new test needs file names that the masks of the others don't match.
        tls_ = new FtpServer(true);
        ASSERT_TRUE(tls_->server->started()) << tls_->server->error().toStdString();
    }
    static void TearDownTestSuite() {
        delete tls_;
        tls_ = nullptr;
    }

    // Connected to the TLS server's "incoming" folder.
    void connectTls(WinInet& net, int& connection) {
        net.Host = tls_->host();
        net.User = QStringLiteral("studio");
        net.Password = QStringLiteral("pa55;word");
        net.DefaultDir = QStringLiteral("incoming");
        net.CaFile = test::TestCaFile();
        QString message;
        ASSERT_TRUE(net.FTPConnect(connection, message)) << message.toStdString() << " "
                                                         << net.LastErrorText().toStdString();
        EXPECT_EQ(net.ICnnStatus(), 1);
        EXPECT_EQ(net.FTPCnnStatus(), 1);
    }

    QTemporaryDir local;
    static FtpServer* tls_;
};

FtpServer* WinInetFtp::tls_ = nullptr;

TEST_F(WinInetFtp, UploadRaisesWholePercentagesThenAFinal100) {
    struct Case {
        int size;
        std::vector<double> events;
    };
    // For these sizes there is one event per full 100 bytes, then a closing 100. With 250 bytes,
    // 100/250 gives 40 and 200/250 gives 80, and the close gives 100. With 200 bytes the second
    // step already reaches 100, so it appears twice. An empty file raises nothing, not even the
    // closing 100.
    const std::vector<Case> cases = {
        {250, {40, 80, 100}},
        {200, {50, 100, 100}},
        {0, {}},
        {1000, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}},
    };
    WinInet net;
    int connection = 0;
    connectTls(net, connection);
    for (const Case& c : cases) {
        const QString name = QStringLiteral("up%1.bin").arg(c.size);
        const QByteArray data = Bytes(c.size);
        WriteFile(local.filePath(name), data);
        std::vector<double> events;
        // Ends the connection at the close of each round. It is declared after events, so it is
        // destroyed first and the lambda can't be called with a dangling reference; without it,
        // earlier lambdas would still fire in later rounds.
        QObject receiver;
        QObject::connect(&net, &WinInet::Uploading, &receiver, [&](double p) { events.push_back(p); });
        EXPECT_EQ(net.FTP_PutLargeFile(connection, local.filePath(name), name), 0)
            << net.LastErrorText().toStdString();
        EXPECT_EQ(events, c.events) << "size " << c.size;
        EXPECT_EQ(ReadFile(tls_->incoming(name)), data) << "size " << c.size;
    }
    // Here 1 means a connection was closed and 0 that there was none, whereas InternetCnnClose
    // below answers 0 on success.
    EXPECT_EQ(net.FTP_CnnClose(connection), 1);
    EXPECT_EQ(connection, 0);
    EXPECT_EQ(net.FTPCnnStatus(), 0);
    EXPECT_EQ(net.FTP_CnnClose(connection), 0);
    EXPECT_EQ(net.InternetCnnClose(), 0);
    EXPECT_EQ(net.ICnnStatus(), 0);
}

TEST_F(WinInetFtp, DownloadsListsAndDeletes) {
    // More than 65536 bytes, so the file can't pass through a single 64 KiB buffer.
    const QByteArray data = Bytes(70000);
    WriteFile(tls_->incoming(QStringLiteral("DITTA01.MDB")), data);
    WriteFile(tls_->incoming(QStringLiteral("note.txt")), "riga 1\r\nriga 2\r\n");
    WinInet net;
    int connection = 0;
    connectTls(net, connection);

    const QString copy = local.filePath(QStringLiteral("copia.mdb"));
    WriteFile(copy, "vecchio contenuto");
    EXPECT_EQ(net.FTP_GetFile(connection, QStringLiteral("DITTA01.MDB"), copy, 2), 0);
    EXPECT_EQ(ReadFile(copy), data);

    // A missing remote file fails and leaves the local file as it was, with no leftovers.
    EXPECT_NE(net.FTP_GetFile(connection, QStringLiteral("NESSUNO.MDB"), copy, 2), 0);
    EXPECT_EQ(ReadFile(copy), data);
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList{QStringLiteral("copia.mdb")});

    std::vector<RemoteFileEntry> list;
    // The lower case mask has to find the upper case name, and note.txt has to be filtered out.
    ASSERT_EQ(net.FTP_GetFiles(connection, QStringLiteral("*.mdb"), list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, QStringLiteral("DITTA01.MDB"));
    const QDateTime written = QFileInfo(tls_->incoming(QStringLiteral("DITTA01.MDB"))).lastModified();
    EXPECT_LE(std::abs(list[0].lastWrite.time().secsTo(written.time())), 2);
    // No match is reported as -9 rather than 0, and the entry left in the list by the previous
    // call must be gone.
    EXPECT_EQ(net.FTP_GetFiles(connection, QStringLiteral("*.zip"), list), -9);
    EXPECT_TRUE(list.empty());

    EXPECT_EQ(net.FTP_DeleteFile(connection, QStringLiteral("DITTA01.MDB")), 0);
    EXPECT_FALSE(QFile::exists(tls_->incoming(QStringLiteral("DITTA01.MDB"))));
    EXPECT_NE(net.FTP_DeleteFile(connection, QStringLiteral("DITTA01.MDB")), 0);
    // A name carrying a second command is refused before anything is sent.
    EXPECT_NE(net.FTP_DeleteFile(connection, QStringLiteral("x\r\nDELE note.txt")), 0);
    EXPECT_TRUE(QFile::exists(tls_->incoming(QStringLiteral("note.txt"))));

    // Folders: absolute, relative, and a refused one keeps the current folder.
    EXPECT_NE(net.FTP_SetDirectory(connection, QStringLiteral("manca")), 0);
    EXPECT_EQ(net.FTP_GetFiles(connection, QStringLiteral("note.*"), list), 0);
    EXPECT_EQ(net.FTP_SetDirectory(connection, QStringLiteral("/")), 0);
    // The root holds only the "incoming" folder, so -9 proves that the change to "/" took effect.
    EXPECT_EQ(net.FTP_GetFiles(connection, QStringLiteral("note.*"), list), -9);
    EXPECT_EQ(net.FTP_SetDirectory(connection, QStringLiteral("incoming")), 0);
    EXPECT_EQ(net.FTP_GetFiles(connection, QStringLiteral("note.*"), list), 0);
}

TEST_F(WinInetFtp, CancelledUploadLeavesNothingOnTheServer) {
    const QString path = local.filePath(QStringLiteral("grande.bin"));
    // Large enough for the second progress event to come while data is still being sent.
    WriteFile(path, Bytes(400000));
    WinInet net;
    int connection = 0;
    connectTls(net, connection);
    int events = 0;
    QObject receiver;
    QObject::connect(&net, &WinInet::Uploading, &receiver, [&](double) {
        // Cancel is called from inside the signal, while FTP_PutLargeFile is still running. The
        // upload then returns 42, curl's CURLE_ABORTED_BY_CALLBACK.
        if (++events == 2) net.Cancel();
    });
    EXPECT_EQ(net.FTP_PutLargeFile(connection, path, QStringLiteral("grande.bin")), 42);
    EXPECT_FALSE(QFile::exists(tls_->incoming(QStringLiteral("grande.bin"))));
    // The connection is still usable afterwards.
    std::vector<RemoteFileEntry> list;
    // The -9 tells two things: the listing itself worked, and the partial file is not in it.
    EXPECT_EQ(net.FTP_GetFiles(connection, QStringLiteral("grande.bin"), list), -9);
}

TEST_F(WinInetFtp, ConnectFailuresAnswerTheirMessages) {
    WinInet net;
    int connection = 0;
    QString message;
    net.Host = tls_->host();
    net.User = QStringLiteral("studio");
    net.Password = QStringLiteral("sbagliata");
    net.CaFile = test::TestCaFile();
    EXPECT_FALSE(net.FTPConnect(connection, message));
    EXPECT_EQ(message, QStringLiteral("Impossibile connettersi al sito '%1'.").arg(net.Host));
    EXPECT_EQ(connection, 0);
    EXPECT_EQ(net.ICnnStatus(), 0);
    // The error text may be shown or logged, so the password must not appear in it.
    EXPECT_FALSE(net.LastErrorText().contains(QStringLiteral("sbagliata")));

    net.Password = QStringLiteral("pa55;word");
    net.DefaultDir = QStringLiteral("non/esiste");
    // The login succeeds this time and only the folder is refused, yet the connection and the
    // session must both be closed again.
    EXPECT_FALSE(net.FTPConnect(connection, message));
    EXPECT_EQ(message, QStringLiteral("Impossibile accedere alla cartella 'non/esiste' sul sito '%1'\r\n"
                                      "Contattare l'assistenza tecnica.")
                           .arg(net.Host));
    EXPECT_EQ(connection, 0);
    EXPECT_EQ(net.ICnnStatus(), 0);

    // The server's certificate is not trusted without the CA file.
    net.DefaultDir.clear();
    net.CaFile.clear();
    EXPECT_FALSE(net.FTPConnect(connection, message));

    net.CaFile = test::TestCaFile();
    // The same object connects after three failures, so none of them may leave state behind that
    // blocks a new attempt.
    EXPECT_TRUE(net.FTPConnect(connection, message));
    EXPECT_NE(connection, 0);
}

TEST_F(WinInetFtp, PlainFtpOnlyWhenAllowed) {
    FtpServer plain(false);
    ASSERT_TRUE(plain.server->started()) << plain.server->error().toStdString();
    WinInet net;
    int connection = 0;
    ASSERT_EQ(net.InternetCnnOpen(), 0);
    // Refused because AllowPlainFtp is off unless set and this server was started without a
    // certificate.
    EXPECT_NE(net.FTP_CnnOpen(connection, plain.host(), "studio", "pa55;word"), 0);
    EXPECT_EQ(connection, 0);

    net.AllowPlainFtp = true;
    ASSERT_EQ(net.FTP_CnnOpen(connection, plain.host(), "studio", "pa55;word"), 0)
        << net.LastErrorText().toStdString();
    // FTP_CnnOpen takes no folder, so it has to be entered separately before the upload.
    ASSERT_EQ(net.FTP_SetDirectory(connection, QStringLiteral("incoming")), 0);
    const QString path = local.filePath(QStringLiteral("a.pdf"));
    WriteFile(path, Bytes(321));
    EXPECT_EQ(net.FTP_PutLargeFile(connection, path, QStringLiteral("a.pdf")), 0);
    EXPECT_EQ(ReadFile(plain.incoming(QStringLiteral("a.pdf"))), Bytes(321));
    // The folder's name matches the mask used below, so only a check of the entry's type can keep
    // it out.
    QDir(plain.root.path()).mkpath(QStringLiteral("incoming/sotto.pdf"));

    // Without machine listings: names, then each file's time; folders left out.
    std::vector<RemoteFileEntry> list;
    ASSERT_EQ(net.FTP_GetFiles(connection, QStringLiteral("*.PDF"), list), 0)
        << net.LastErrorText().toStdString();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, QStringLiteral("a.pdf"));
    EXPECT_TRUE(list[0].lastWrite.isValid());
}

}  // namespace
}  // namespace velmarp
