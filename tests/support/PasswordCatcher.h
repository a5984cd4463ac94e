#pragma once
// A database server on another host (a port of this machine's loopback): it
// asks each client for its password in clear, writes down every password it
// is sent and refuses the log-in.

#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

namespace velmarp::test {

class PasswordCatcher {
public:
    PasswordCatcher();
    ~PasswordCatcher();
    PasswordCatcher(const PasswordCatcher&) = delete;
    PasswordCatcher& operator=(const PasswordCatcher&) = delete;

    // A database of this server as a location ("postgresql://velmarp@127.0.0.1:<port>/<database>").
    QString location(const QString& database) const;
    QStringList passwords();
    // How many clients started a log-in.
    int logIns();

private:
    void serve();
    void talk(int client);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    QStringList passwords_;
    int logIns_ = 0;
};

}  // namespace velmarp::test
