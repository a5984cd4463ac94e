#pragma once
// A real server on the loopback interface for a test: one of the small Python
// scripts under tests/servers, started on a free port and stopped with the object.
// The script prints "PORT <n>" once it listens.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmarp::test {

class LocalServer {
public:
    LocalServer(const QString& script, const QStringList& arguments);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    // What went wrong when it did not start (the script's error output).
    QString error() const { return error_; }

private:
    QProcess process_;
    int port_ = 0;
    QString error_;
};

// The Python interpreter that has the system's packages (aiosmtpd, pyftpdlib, OpenSSL).
QString PythonInterpreter();
// tests/servers of the source tree.
QString ServersDir();
// Writes a self-signed certificate for localhost (cert.pem, key.pem) into the folder.
bool MakeTestCertificate(const QString& folder);

}  // namespace velmarp::test
