/*
 * Wraps one libcurl easy handle, from creation to cleanup, and applies the common settings. For
 * each request, prepare comes first because it resets the handle, then the URL and any credentials
 * are set, then perform runs the transfer and errorText explains its result.
 */
#include "net/CurlEasy.h"

#include <QFile>

namespace velmarp {

namespace {

void EnsureCurlInitialised() {
    // A local static runs this once, even when several threads create their first handle together.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// Reporting fewer bytes than received would make libcurl abort the transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

int CancelCheck(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(flag);
    // A non-zero result makes libcurl abort; a null flag means no cancelling.
    return cancel && cancel->load() ? 1 : 0;
}

}  // namespace

CurlEasy::CurlEasy() {
    EnsureCurlInitialised();
    curl_ = curl_easy_init();
}

CurlEasy::~CurlEasy() {
    if (curl_) curl_easy_cleanup(curl_);
}

void CurlEasy::prepare(const TransferOptions& options, const std::atomic<bool>* cancel) {
    curl_easy_reset(curl_);
    error_[0] = 0;
    // libcurl keeps this pointer, so the buffer lives in the object, which cannot be copied.
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, "VELMARP");
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    caFile_ = QFile::encodeName(options.caFile);
    if (!caFile_.isEmpty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile_.constData());
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS,
                     options.connectTimeoutMs > 0 ? options.connectTimeoutMs : 30000L);
    if (options.stallSeconds > 0) {
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    }
    // Requests without a body of interest (folder checks, times) print nothing.
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Discard);
    // Progress reporting is off by default, and CancelCheck would then not be called.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &CancelCheck);
    // Only the pointer is stored: the flag must outlive the transfer.
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
}

void CurlEasy::setUrl(const QByteArray& url) {
    url_ = url;
    curl_easy_setopt(curl_, CURLOPT_URL, url_.constData());
}

void CurlEasy::setCredentials(const QString& user, const QString& password) {
    user_ = user.toUtf8();
    password_ = password.toUtf8();
    curl_easy_setopt(curl_, CURLOPT_USERNAME, user_.constData());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, password_.constData());
}

CURLcode CurlEasy::perform() {
    if (!curl_) return CURLE_FAILED_INIT;
    // Emptied so that errorText cannot show a message from an earlier transfer.
    error_[0] = 0;
    return curl_easy_perform(curl_);
}

QString CurlEasy::errorText(CURLcode code) const {
    if (code == CURLE_OK) return {};
    return QString::fromUtf8(error_[0] ? error_ : curl_easy_strerror(code));
}

}  // namespace velmarp
