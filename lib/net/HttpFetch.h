#pragma once
// HTTP(S) downloads that succeed only whole: a status other than 2xx, a
// transfer cut short or cancelled is a failure, and then nothing is returned
// or written. Only http and https addresses are followed (redirects included).

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

#include "net/CurlEasy.h"
#include "net/NetResult.h"

namespace velmarp {

// Blocking: runs on the calling thread. `sink` receives the body as it
// arrives and answers false to stop. The caller keeps what it received only
// when the result is ok.
NetResult HttpGetBlocking(CurlEasy& curl, const QString& url, const TransferOptions& options,
                          const std::atomic<bool>* cancel,
                          const std::function<bool(const char*, size_t)>& sink);

// The whole body of the address, on a worker thread; `content` is set only on success.
NetResult FetchUrl(const QString& url, QByteArray& content, const TransferOptions& options = {});

// Downloads into a temporary file beside `path` and puts it in place (replacing
// any file there) only after a complete, successful transfer; on a worker thread.
NetResult DownloadUrlToFile(const QString& url, const QString& path,
                            const TransferOptions& options = {});

}  // namespace velmarp
