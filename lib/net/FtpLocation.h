#pragma once
// Where an FTP connection stands: the server and the current remote folder,
// and the addresses of the folder and of files in it. A folder starting with
// "/" is absolute; any other is taken from the current one, as the server's
// own CWD would. Names travel percent-encoded, so no text can add a command.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmarp {

class FtpLocation {
public:
    FtpLocation() = default;
    // `host` is "name", "name:port" or an "ftp://" address.
    explicit FtpLocation(const QString& host);

    FtpLocation changedTo(const QString& folder) const;
    QByteArray folderUrl() const;
    QByteArray fileUrl(const QString& name) const;

private:
    QByteArray base_;  // "ftp://host[:port]/"
    bool absolute_ = false;
    QStringList segments_;
};

// True when the text holds a line break or a NUL, which no remote name may carry.
bool HasControlBreak(const QString& text);

}  // namespace velmarp
