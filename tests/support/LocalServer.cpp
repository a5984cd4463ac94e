/*
 * Starts Python helper scripts for tests: the constructor blocks until the script announces its
 * port or the wait fails, and the destructor kills a script that is still running.
 */
#include "LocalServer.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace velmarp::test {

QString PythonInterpreter() {
    // The Debian interpreter first: another one earlier on PATH may lack the packages.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

QString ServersDir() { return QStringLiteral(VELMARP_TESTS_DIR "/servers"); }

bool MakeTestCertificate(const QString& folder) {
    QProcess p;
    p.start(PythonInterpreter(), {ServersDir() + QStringLiteral("/make_cert.py"), folder});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

LocalServer::LocalServer(const QString& script, const QStringList& arguments) {
    process_.start(PythonInterpreter(), QStringList{ServersDir() + "/" + script} + arguments);
    QByteArray out;
    while (process_.waitForReadyRead(20000)) {
        out += process_.readAllStandardOutput();
        // Output is gathered across reads because the line may arrive in pieces. With "PORT 4321"
        // and a newline as the whole output, at is 0, end is 9 and the four digits between are
        // taken.
        const qsizetype at = out.indexOf("PORT ");
        const qsizetype end = out.indexOf('\n', at);
        if (at >= 0 && end > at) {
            port_ = out.mid(at + 5, end - at - 5).trimmed().toInt();
            return;
        }
    }
    // Reached after 20 seconds of silence or an early exit; port_ stays 0, so started() is false.
    error_ = QString::fromUtf8(process_.readAllStandardError());
    if (error_.isEmpty()) error_ = process_.errorString();
}

LocalServer::~LocalServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

}  // namespace velmarp::test
