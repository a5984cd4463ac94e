/*
 * Fetches web pages through libcurl and hands the body, block by block, to a sink chosen by the
 * caller. HttpGetBlocking does the transfer and the checks; FetchUrl and DownloadUrlToFile run it
 * on a worker thread with a sink that fills memory or a file. The sink may already have received
 * data when a check fails, so both wrappers publish their data after an ok result and not before.
 */
#include "net/HttpFetch.h"

#include <QSaveFile>

#include "net/WorkerThread.h"

namespace velmarp {

namespace {

struct SinkState {
    const std::function<bool(const char*, size_t)>* sink;
    curl_off_t received = 0;
};

// libcurl takes an answer other than the offered byte count as a write error and ends the
// transfer. Refused blocks aren't added to received.
size_t WriteToSink(char* data, size_t size, size_t count, void* userdata) {
    auto* state = static_cast<SinkState*>(userdata);
    const size_t bytes = size * count;
    if (!(*state->sink)(data, bytes)) return 0;  // makes the transfer fail
    state->received += curl_off_t(bytes);
    return bytes;
}

}  // namespace

NetResult HttpGetBlocking(CurlEasy& curl, const QString& url, const TransferOptions& options,
                          const std::atomic<bool>* cancel,
                          const std::function<bool(const char*, size_t)>& sink) {
    curl.prepare(options, cancel);
    CURL* h = curl.get();
    curl.setUrl(url.toUtf8());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A page asked for over https is never followed to plain http.
    const bool secure = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Lives on this stack frame, which is enough because perform returns after the last callback.
    SinkState state{&sink};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);

    const CURLcode rc = curl.perform();
    if (rc != CURLE_OK) return {int(rc), curl.errorText(rc)};
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The status itself becomes the code, so a missing page answers 404.
    if (status < 200 || status > 299)
        return {int(status), QStringLiteral("HTTP status %1").arg(status)};
    // The library already refuses a body shorter than announced; checked again
    // here so that no short page can ever pass for a whole one.
    curl_off_t announced = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // -1 means that the server announced no length, and then there is nothing to compare. With
    // 1000 announced and 900 received the answer is 18.
    if (announced >= 0 && announced != state.received)
        return {int(CURLE_PARTIAL_FILE), curl_easy_strerror(CURLE_PARTIAL_FILE)};
    return {};
}

NetResult FetchUrl(const QString& url, QByteArray& content, const TransferOptions& options) {
    // Collected apart from content, so a failed transfer leaves the caller's old value untouched.
    QByteArray body;
    const NetResult result = RunOnWorkerThread([&] {
        CurlEasy curl;
        return HttpGetBlocking(curl, url, options, nullptr, [&](const char* data, size_t n) {
            body.append(data, qsizetype(n));
            return true;
        });
    });
    if (result.ok()) content = body;
    return result;
}

NetResult DownloadUrlToFile(const QString& url, const QString& path,
                            const TransferOptions& options) {
    QSaveFile file(path);
    // Opened before any request is made, so an unwritable path fails without network traffic.
    if (!file.open(QIODevice::WriteOnly))
        return {int(CURLE_WRITE_ERROR), file.errorString()};
    NetResult result = RunOnWorkerThread([&] {
        CurlEasy curl;
        return HttpGetBlocking(curl, url, options, nullptr, [&](const char* data, size_t n) {
            // A short write, as on a full disk, answers false and so stops the download.
            return file.write(data, qint64(n)) == qint64(n);
        });
    });
    if (!result.ok()) {
        file.cancelWriting();
        return result;
    }
    // Until commit succeeds, an existing file at path keeps its old content.
    if (!file.commit()) return {int(CURLE_WRITE_ERROR), file.errorString()};
    return result;
}

}  // namespace velmarp
