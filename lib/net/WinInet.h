#pragma once
// The program's FTP and HTTP client. An object serves one task: it opens a
// session, opens FTP connections and web addresses inside it, works on them
// through integer handles that the caller keeps (0 = none), and is dropped.
//
// FTP always goes passive and asks for TLS (AUTH TLS) first; plain FTP is used
// only when AllowPlainFtp is set and the server offers no TLS. Certificates
// are verified. A web page is opened only when it arrived whole with a 2xx
// status, so a caller never reads an error page or half a file.
//
// Every transfer runs on a worker thread while the calling thread keeps
// processing its events (the caller must not start a second transfer on the
// same object meanwhile). Operations answer 0 or a code as in net/NetResult.h.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "net/FtpListing.h"

namespace velmarp {

class WinInet : public QObject {
    Q_OBJECT
public:
    explicit WinInet(QObject* parent = nullptr);
    ~WinInet() override;

    // FTP server ("name" or "name:port"), account and password for FTPConnect.
    QString Host;
    QString User;
    QString Password;
    // Remote folder FTPConnect changes to; empty: the login folder.
    QString DefaultDir;
    // Connect time-out in milliseconds; 0: the library's default of 30 seconds.
    long ConnectionTimeout = 0;
    // PEM file of certificates trusted besides the system's.
    QString CaFile;
    // Lets FTP go on in clear when the server offers no TLS.
    bool AllowPlainFtp = false;

    int InternetCnnOpen();
    int InternetCnnClose();
    int HTTP_OpenURL(int& urlHandle, const QString& url);
    int FTP_CnnOpen(int& connection, const QString& site, const QString& user,
                    const QString& password);
    // 1 when it closed a connection, 0 when there was none.
    int FTP_CnnClose(int& connection);
    int FTP_SetDirectory(int connection, const QString& remotePath);
    // Sends the file in blocks of 100 bytes, raising Uploading at each change of
    // the whole percentage and a final 100 once the server has the whole file.
    // A failed upload removes what reached the server.
    int FTP_PutLargeFile(int connection, const QString& localFile, const QString& remoteFile);
    // fileType 1 text, 2 binary. The local file is replaced only by a complete copy.
    int FTP_GetFile(int connection, const QString& remoteFileName, const QString& localFileName,
                    int fileType);
    int FTP_DeleteFile(int connection, const QString& remoteFileName);
    // The plain files of the current folder matching the mask; -9 when none matches.
    int FTP_GetFiles(int connection, const QString& fileMask,
                     std::vector<RemoteFileEntry>& fileList);
    short ICnnStatus() const { return sessionOpen_ ? 1 : 0; }
    short FTPCnnStatus() const { return ftpOpen_ ? 1 : 0; }
    bool HTTPConnect(int& urlHandle, const QString& url, QString& retErrMsg);
    // 1 when it closed the handle, 0 when there was none.
    int HTTPDisconnect(int& urlHandle);
    // The whole page of an open address (empty after the first read).
    QByteArray HTTP_ReadFile(int urlHandle);
    bool FTPConnect(int& connection, QString& retErrMsg);

    // The library's description of the last failure, for the log (never a password).
    QString LastErrorText() const { return lastError_; }

public slots:
    // Stops the transfer in progress; it answers 42.
    void Cancel();

signals:
    void Uploading(double percent);

private:
    struct FtpConnection;
    struct UploadState;

    FtpConnection* connectionFor(int handle);
    void prepareFtp(FtpConnection& c);
    int finish(int code, const QString& text);
    int listByMlsd(FtpConnection& c, const QString& mask, std::vector<RemoteFileEntry>& out);
    int listByNames(FtpConnection& c, const QString& mask, std::vector<RemoteFileEntry>& out);
    void removePartialUpload(FtpConnection& c, const QString& remoteFile);
    int deleteRemote(FtpConnection& c, const QString& remoteFileName);
    static size_t ReadUploadBlock(char* buffer, size_t size, size_t count, void* state);

    bool sessionOpen_ = false;
    bool ftpOpen_ = false;
    int nextHandle_ = 1;
    std::map<int, std::unique_ptr<FtpConnection>> connections_;
    std::map<int, QByteArray> pages_;
    std::atomic<bool> cancel_{false};
    QString lastError_;
};

}  // namespace velmarp
