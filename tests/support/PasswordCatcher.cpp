/*
 * Plays just enough of the PostgreSQL server protocol on a loopback port to get a client's
 * password in clear and then refuse it. One background thread serves the clients one at a time
 * while the test reads the results. The mutex guards the password list and the log-in count, and
 * stop_ ends the thread.
 */
#include "support/PasswordCatcher.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace velmarp::test {

namespace {

// The 5-second limit applies to each wait for more bytes, not to the whole read; a closed
// connection also gives false.
bool receive(int socket, char* into, size_t size) {
    while (size > 0) {
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        const ssize_t n = ::recv(socket, into, size, 0);
        if (n <= 0) return false;
        into += n;
        size -= size_t(n);
    }
    return true;
}

bool receiveMessage(int socket, std::string& body) {
    uint32_t length = 0;
    if (!receive(socket, reinterpret_cast<char*>(&length), 4)) return false;
    // The length counts its own four bytes: 8 leaves a body of 4, and 4 an empty one. The lower
    // bound keeps the subtraction from wrapping.
    length = ntohl(length);
    if (length < 4 || length > 10000) return false;
    body.assign(length - 4, '\0');
    return receive(socket, body.data(), body.size());
}

void sendAll(int socket, const std::string& bytes) { ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

std::string int32(uint32_t value) {
    const uint32_t v = htonl(value);
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

}  // namespace

PasswordCatcher::PasswordCatcher() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    // The address asked for port 0, so the system chose a free one, read back here before the
    // thread starts.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

PasswordCatcher::~PasswordCatcher() {
    stop_ = true;
    // Joined before the listener closes, since serve() still polls it; an idle thread notices
    // stop_ within about 50 ms.
    thread_.join();
    ::close(listener_);
}

QString PasswordCatcher::location(const QString& database) const {
    return QStringLiteral("postgresql://velmarp@127.0.0.1:%1/%2").arg(port_).arg(database);
}

QStringList PasswordCatcher::passwords() {
    std::lock_guard<std::mutex> lock(mutex_);
    return passwords_;
}

int PasswordCatcher::logIns() {
    std::lock_guard<std::mutex> lock(mutex_);
    return logIns_;
}

void PasswordCatcher::serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        talk(client);
        ::close(client);
    }
}

void PasswordCatcher::talk(int client) {
    std::string body;
    // Encryption requests are refused; then comes the start-up message.
    for (;;) {
        if (!receiveMessage(client, body) || body.size() < 4) return;
        const uint32_t code = ntohl(*reinterpret_cast<const uint32_t*>(body.data()));
        if (code != 80877103 && code != 80877104) break;
        sendAll(client, "N");
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted before the password is asked for, so a client that hangs up now raises logIns()
        // but adds no password.
        ++logIns_;
    }
    sendAll(client, "R" + int32(8) + int32(3));  // the password, in clear
    char type = 0;
    if (!receive(client, &type, 1) || type != 'p' || !receiveMessage(client, body)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        passwords_ << QString::fromUtf8(body.c_str());
    }
    // Three null-terminated fields and a closing null make 47 bytes, so the length sent is 51, its
    // own four bytes included.
    const std::string error = std::string("SFATAL") + '\0' + "C28P01" + '\0' + "Mpassword authentication failed" + '\0' +
                              '\0';
    sendAll(client, "E" + int32(uint32_t(4 + error.size())) + error);
}

}  // namespace velmarp::test
