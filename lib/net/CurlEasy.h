#pragma once
// One libcurl transfer handle with the settings every transfer of the program
// shares: TLS certificates verified (optionally against an extra CA file), a
// connect time-out, a stall time-out, and a cancel flag polled during the transfer.
// Credentials are given through their own options, never inside a URL, so
// that no error text or log line can carry them.

#include <curl/curl.h>

#include <QByteArray>
#include <QString>
#include <atomic>

namespace velmarp {

struct TransferOptions {
    // PEM file of certificates trusted besides the system's; empty: the system's only.
    QString caFile;
    // Connect time-out in milliseconds; 0 or less: 30 seconds.
    long connectTimeoutMs = 0;
    // A transfer that moves no byte for this many seconds fails.
    long stallSeconds = 60;
};

class CurlEasy {
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* get() const { return curl_; }

    // Restores the shared settings (after a reset between different requests).
    void prepare(const TransferOptions& options, const std::atomic<bool>* cancel);
    void setUrl(const QByteArray& url);
    void setCredentials(const QString& user, const QString& password);

    CURLcode perform();
    // What went wrong in the last perform, in the library's words.
    QString errorText(CURLcode code) const;

private:
    CURL* curl_;
    QByteArray caFile_, url_, user_, password_;
    char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace velmarp
