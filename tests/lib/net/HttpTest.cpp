/*
 * Exercises page reads, downloads, certificate checks and redirects against two loopback servers,
 * one plain and one with TLS. Both serve the same temporary folder, so what arrives over either
 * can be compared with the bytes served() reads from disk. The servers and the folder are static:
 * the suite setup has to fill them before url() or a port is asked for, and they last until the
 * suite ends. Connection state is not shared, since the tests build their own WinInet objects or
 * call the free functions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "lib/net/NetTestServers.h"
#include "net/HttpFetch.h"
#include "net/WinInet.h"
#include "support/LocalServer.h"

namespace velmarp {
namespace {

using test::LocalServer;

class Http : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new QTemporaryDir;
        QFile f(root_->filePath(QStringLiteral("fatturapa_v1.2.xsl")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Numbered lines make a lost, repeated or swapped block visible in a comparison. The
        // numbers 0 to 4999 with their line ends come to 23890 bytes.
        for (int i = 0; i < 5000; ++i) f.write(QByteArray::number(i) + "\n");
        f.close();
        plain_ = new LocalServer(QStringLiteral("http_server.py"), {"--root", root_->path()});
        ASSERT_TRUE(plain_->started()) << plain_->error().toStdString();
        // With an empty folder TestCaFile() would still give a path, "/cert.pem", so the failure
        // has to be caught here.
        ASSERT_FALSE(test::TestCertificateFolder().isEmpty());
        tls_ = new LocalServer(QStringLiteral("http_server.py"),
                               {"--root", root_->path(), "--cert", test::TestCaFile(), "--key",
                                test::TestKeyFile()});
        ASSERT_TRUE(tls_->started()) << tls_->error().toStdString();
    }
    static void TearDownTestSuite() {
        // The servers go before the folder they serve, because deleting the QTemporaryDir removes
        // its files.
        delete plain_;
        delete tls_;
        delete root_;
    }
    static QString url(const char* path) {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(plain_->port()).arg(QLatin1String(path));
    }
    static QByteArray served() {
        QFile f(root_->filePath(QStringLiteral("fatturapa_v1.2.xsl")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QTemporaryDir* root_;
    static LocalServer* plain_;
    static LocalServer* tls_;
};

QTemporaryDir* Http::root_ = nullptr;
LocalServer* Http::plain_ = nullptr;
LocalServer* Http::tls_ = nullptr;

TEST_F(Http, ReadsAWholePage) {
    WinInet net;
    int page = 0;
    QString message;
    ASSERT_TRUE(net.HTTPConnect(page, url("/files/fatturapa_v1.2.xsl"), message));
    EXPECT_NE(page, 0);
    EXPECT_EQ(net.HTTP_ReadFile(page), served());
    EXPECT_TRUE(net.HTTP_ReadFile(page).isEmpty());  // read to its end already
    // A close that did something answers 1 and zeroes the caller's handle; with the handle at 0
    // the next call answers 0.
    EXPECT_EQ(net.HTTPDisconnect(page), 1);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(net.HTTPDisconnect(page), 0);
    EXPECT_EQ(net.InternetCnnClose(), 0);
}

TEST_F(Http, ErrorStatusAndCutTransferAreFailures) {
    struct Case {
        const char* path;
        int code;
    };
    // The codes come from two layers: 404 is the HTTP status, while 18 is curl's
    // CURLE_PARTIAL_FILE, a body that ended before its announced length.
    for (const Case& c : {Case{"/missing", 404}, Case{"/cut", 18}}) {
        WinInet net;
        int page = 0;
        QString message;
        EXPECT_FALSE(net.HTTPConnect(page, url(c.path), message)) << c.path;
        EXPECT_EQ(message, QStringLiteral("Impossibile aprire la pagina '%1'.").arg(url(c.path)));
        EXPECT_EQ(page, 0);
        EXPECT_EQ(net.ICnnStatus(), 0);

        ASSERT_EQ(net.InternetCnnOpen(), 0);
        EXPECT_EQ(net.HTTP_OpenURL(page, url(c.path)), c.code) << c.path;
        EXPECT_TRUE(net.HTTP_ReadFile(page).isEmpty());

        // The marker shows that a failed fetch leaves the caller's buffer alone, even when part of
        // the body had arrived.
        QByteArray content("untouched");
        EXPECT_EQ(FetchUrl(url(c.path), content).code, c.code);
        EXPECT_EQ(content, "untouched");
    }
    WinInet net;
    int page = 0;
    QString message;
    EXPECT_FALSE(net.HTTPConnect(page, QStringLiteral("http://127.0.0.1:1/nessuno"), message));
    EXPECT_EQ(net.ICnnStatus(), 0);
    // Only web addresses are opened.
    ASSERT_EQ(net.InternetCnnOpen(), 0);
    EXPECT_NE(net.HTTP_OpenURL(page, QStringLiteral("file:///etc/passwd")), 0);
}

TEST_F(Http, DownloadReplacesAFileOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("fatturapa_v1.2.xsl"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("versione precedente");
    }
    for (const char* bad : {"/missing", "/cut"}) {
        EXPECT_NE(DownloadUrlToFile(url(bad), target).code, 0) << bad;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "versione precedente") << bad;
        // Hidden files are counted too, so a leftover partial download with a dotted name would
        // also raise the count above 1.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << bad;
    }
    EXPECT_TRUE(DownloadUrlToFile(url("/files/fatturapa_v1.2.xsl"), target).ok());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), served());
}

TEST_F(Http, HttpsVerifiesTheServerCertificate) {
    const QString address =
        QStringLiteral("https://127.0.0.1:%1/files/fatturapa_v1.2.xsl").arg(tls_->port());
    QByteArray content;
    // Nothing outside this test vouches for the certificate, so the fetch must fail until caFile
    // names it.
    EXPECT_EQ(FetchUrl(address, content).code, int(CURLE_PEER_FAILED_VERIFICATION));
    TransferOptions trusted;
    trusted.caFile = test::TestCaFile();
    EXPECT_TRUE(FetchUrl(address, content, trusted).ok());
    EXPECT_EQ(content, served());
}

TEST_F(Http, RedirectsAreFollowedButNeverFromHttpsToHttp) {
    TransferOptions trusted;
    trusted.caFile = test::TestCaFile();
    const QString https = QStringLiteral("https://127.0.0.1:%1").arg(tls_->port());
    const QString http = QStringLiteral("http://127.0.0.1:%1").arg(plain_->port());
    const QString file = QStringLiteral("/files/fatturapa_v1.2.xsl");
    struct Case {
        QString from, to;
        bool followed;
    } cases[] = {
        {http, http + file, true},
        {http, https + file, true},
        {https, https + file, true},
        {https, http + file, false},
    };
    for (const Case& c : cases) {
        const QString address = c.from + QStringLiteral("/redirect?to=") + QString::fromLatin1(QUrl::toPercentEncoding(c.to));
        SCOPED_TRACE(address.toStdString());
        QByteArray content("untouched");
        // The CA file is passed in all four cases, so the refused one can't be put down to an
        // untrusted certificate.
        const NetResult result = FetchUrl(address, content, trusted);
        EXPECT_EQ(result.ok(), c.followed);
        EXPECT_EQ(content, c.followed ? served() : QByteArray("untouched"));
    }
}

}  // namespace
}  // namespace velmarp
