#pragma once
// The outcome of a network operation, as the internet client answers it:
// 0 success; 1 to 99 the transfer library's error code (7 could not connect,
// 18 partial transfer, 42 cancelled, 67 login refused ...); 300 to 599 the
// HTTP status a server answered instead of the page. These are not the error
// reporter's numbers: callers show them in their own messages.

#include <QString>

namespace velmarp {

struct NetResult {
    int code = 0;
    QString errorText;  // the library's description, for the log; no credentials
    bool ok() const { return code == 0; }
};

}  // namespace velmarp
