/*
 * Carries out web and FTP operations on libcurl, keeping finished pages and live connections in
 * maps under integer handles. InternetCnnOpen must succeed before a page or connection can be
 * opened, and InternetCnnClose drops them all. Each FTP transfer follows one path: find the
 * connection, clear the cancel flag, let prepareFtp set the common options, add its own options,
 * perform on a worker thread, and report through finish. The cancel flag is shared by the whole
 * object and is the one means of stopping a running transfer.
 */
#include "net/WinInet.h"

#include <QFile>
#include <QSaveFile>

#include "net/CurlEasy.h"
#include "net/FtpLocation.h"
#include "net/HttpFetch.h"
#include "net/WorkerThread.h"

namespace velmarp {

namespace {

const QString kNoInternet = QStringLiteral(
    "Impossibile stabilire una connessione internet. Verificare il collegamento con il "
    "modem/router ADSL");

// Also the answer when no session is open.
constexpr int kNoSuchHandle = CURLE_BAD_FUNCTION_ARGUMENT;
// Negative, so it can't be confused with a libcurl code or an HTTP status.
constexpr int kNoneMatches = -9;
constexpr qint64 kUploadBlock = 100;

// Accepts every block, so it never stops a transfer itself.
size_t AppendTo(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// Counts the bytes written so that FTP_GetFile can compare them with the announced size; the file
// belongs to the caller.
struct SaveTarget {
    QSaveFile* file;
    curl_off_t received = 0;
};

size_t WriteToSaveFile(char* data, size_t size, size_t count, void* target) {
    auto* t = static_cast<SaveTarget*>(target);
    const qint64 n = qint64(size * count);
    // Answering 0 for a non-empty block makes libcurl fail the transfer with a write error.
    if (t->file->write(data, n) != n) return 0;
    t->received += n;
    return size_t(n);
}

}  // namespace

// What one FTP handle stands for. The folder is remembered here and put into the address of each
// transfer; the account is kept because prepareFtp sets it again every time.
struct WinInet::FtpConnection {
    CurlEasy curl;
    FtpLocation location;
    QString user;
    QString password;
};

// Lives on the stack of FTP_PutLargeFile. The worker thread changes it during the transfer and the
// caller reads it after that thread has ended, so it needs no lock.
struct WinInet::UploadState {
    WinInet* owner;
    QFile* file;
    qint64 length;
    qint64 sent = 0;
    int lastPercent = 0;
    bool readFailed = false;
};

WinInet::WinInet(QObject* parent) : QObject(parent) {}

// Defined here because destroying the connection map needs the complete FtpConnection type, which
// the header only declares.
WinInet::~WinInet() = default;

// Sets a flag that the running transfer was given by address. Operations that start a transfer
// clear it first, so a call made between two operations has no effect on the next.
void WinInet::Cancel() { cancel_ = true; }

// Keeps the error text in step with the code: success clears it. The closing methods don't come
// through here, so the text of a failure survives the clean-up that follows it.
int WinInet::finish(int code, const QString& text) {
    lastError_ = code == 0 ? QString() : text;
    return code;
}

int WinInet::InternetCnnOpen() {
    CurlEasy probe;  // initialises the library once for the process
    sessionOpen_ = probe.get() != nullptr;
    return finish(sessionOpen_ ? 0 : int(CURLE_FAILED_INIT), QStringLiteral("init"));
}

// Ends every connection and page of this object, whoever holds the handles. nextHandle_ isn't
// reset, so a handle kept from before can't match one given out later.
int WinInet::InternetCnnClose() {
    connections_.clear();
    pages_.clear();
    sessionOpen_ = false;
    ftpOpen_ = false;
    return 0;
}

// Null for 0 and for closed handles. The pointer is owned by the map and ends with its entry.
WinInet::FtpConnection* WinInet::connectionFor(int handle) {
    const auto it = connections_.find(handle);
    return it == connections_.end() ? nullptr : it->second.get();
}

// Must run before each transfer's own options are set. It also passes on the current values of the
// public fields, so a changed CaFile or time-out counts from the next transfer.
void WinInet::prepareFtp(FtpConnection& c) {
    TransferOptions options;
    options.caFile = CaFile;
    options.connectTimeoutMs = ConnectionTimeout;
    c.curl.prepare(options, &cancel_);
    CURL* h = c.curl.get();
    c.curl.setCredentials(c.user, c.password);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    // With TRY the login goes on in clear if the server refuses TLS; with ALL the transfer fails
    // instead.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(AllowPlainFtp ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    // Opens the data connection to the host of the control connection, ignoring the address in the
    // PASV reply, which behind NAT may be one that can't be reached from here.
    curl_easy_setopt(h, CURLOPT_FTP_SKIP_PASV_IP, 1L);
}

// ---- HTTP ----------------------------------------------------------------

int WinInet::HTTP_OpenURL(int& urlHandle, const QString& url) {
    // Closing the old page first sets the handle to 0, so after a failure the caller holds no
    // handle.
    if (urlHandle != 0) HTTPDisconnect(urlHandle);
    if (!sessionOpen_) return finish(kNoSuchHandle, QStringLiteral("no session"));
    cancel_ = false;
    TransferOptions options;
    options.caFile = CaFile;
    QByteArray page;
    const NetResult result = RunOnWorkerThread([&] {
        CurlEasy curl;
        return HttpGetBlocking(curl, url, options, &cancel_, [&](const char* data, size_t n) {
            page.append(data, qsizetype(n));
            return true;
        });
    });
    if (!result.ok()) return finish(result.code, result.errorText);
    // A handle is given out after the whole page has arrived; a failed transfer leaves nothing in
    // the map.
    urlHandle = nextHandle_++;
    pages_[urlHandle] = page;
    return finish(0, {});
}

int WinInet::HTTPDisconnect(int& urlHandle) {
    if (urlHandle == 0) return 0;
    const bool closed = pages_.erase(urlHandle) > 0;
    // Cleared even when the handle was unknown, in which case the answer is 0.
    urlHandle = 0;
    return closed ? 1 : 0;
}

QByteArray WinInet::HTTP_ReadFile(int urlHandle) {
    const auto it = pages_.find(urlHandle);
    if (it == pages_.end()) return {};
    // Hands over the page and leaves an empty one in the map, so the handle stays open until
    // HTTPDisconnect.
    return std::exchange(it->second, QByteArray());
}

bool WinInet::HTTPConnect(int& urlHandle, const QString& url, QString& retErrMsg) {
    if (InternetCnnOpen() != 0) {
        retErrMsg = kNoInternet;
        return false;
    }
    if (HTTP_OpenURL(urlHandle, url) == 0) return true;
    retErrMsg = QStringLiteral("Impossibile aprire la pagina '") + url + QStringLiteral("'.");
    // Closes the session too, and with it any FTP connection opened on this object.
    InternetCnnClose();
    urlHandle = 0;
    return false;
}

// ---- FTP connection --------------------------------------------------------

int WinInet::FTP_CnnOpen(int& connection, const QString& site, const QString& user,
                         const QString& password) {
    if (connection != 0) FTP_CnnClose(connection);
    // Stays false on every failing path below.
    ftpOpen_ = false;
    if (!sessionOpen_) return finish(kNoSuchHandle, QStringLiteral("no session"));
    cancel_ = false;
    auto c = std::make_unique<FtpConnection>();
    c->location = FtpLocation(site);
    c->user = user;
    c->password = password;
    prepareFtp(*c);
    // The address ends in a slash and so names a folder, not a file.
    c->curl.setUrl(c->location.folderUrl());
    curl_easy_setopt(c->curl.get(), CURLOPT_NOBODY, 1L);  // log in and stop
    const CURLcode rc = RunOnWorkerThread([&] { return c->curl.perform(); });
    // The text is read while c still exists; returning destroys the failed connection.
    if (rc != CURLE_OK) return finish(int(rc), c->curl.errorText(rc));
    connection = nextHandle_++;
    connections_[connection] = std::move(c);
    ftpOpen_ = true;
    return finish(0, {});
}

int WinInet::FTP_CnnClose(int& connection) {
    const bool closed = connection != 0 && connections_.erase(connection) > 0;
    connection = 0;
    ftpOpen_ = false;
    return closed ? 1 : 0;
}

// Tries the new folder on the server first. The stored location changes only on success, so after
// a refusal later transfers still use the old folder.
int WinInet::FTP_SetDirectory(int connection, const QString& remotePath) {
    FtpConnection* c = connectionFor(connection);
    if (!c) return finish(kNoSuchHandle, QStringLiteral("no connection"));
    cancel_ = false;
    const FtpLocation next = c->location.changedTo(remotePath);
    prepareFtp(*c);
    c->curl.setUrl(next.folderUrl());
    curl_easy_setopt(c->curl.get(), CURLOPT_NOBODY, 1L);
    const CURLcode rc = RunOnWorkerThread([&] { return c->curl.perform(); });
    if (rc != CURLE_OK) return finish(int(rc), c->curl.errorText(rc));
    c->location = next;
    return finish(0, {});
}

// Opens the session, logs in and changes folder, with a message of its own for each step that
// fails. A failure closes everything again and leaves connection at 0.
bool WinInet::FTPConnect(int& connection, QString& retErrMsg) {
    if (InternetCnnOpen() != 0) {
        retErrMsg = kNoInternet;
        return false;
    }
    if (FTP_CnnOpen(connection, Host, User, Password) != 0) {
        retErrMsg = QStringLiteral("Impossibile connettersi al sito '") + Host + QStringLiteral("'.");
        InternetCnnClose();
        connection = 0;
        return false;
    }
    if (DefaultDir.isEmpty()) return true;
    if (FTP_SetDirectory(connection, DefaultDir) == 0) return true;
    retErrMsg = QStringLiteral("Impossibile accedere alla cartella '") + DefaultDir +
                QStringLiteral("' sul sito '") + Host + QStringLiteral("'") + QStringLiteral("\r\n") +
                QStringLiteral("Contattare l'assistenza tecnica.");
    FTP_CnnClose(connection);
    InternetCnnClose();
    return false;
}

// ---- FTP transfers --------------------------------------------------------

size_t WinInet::ReadUploadBlock(char* buffer, size_t size, size_t count, void* state) {
    // Called by libcurl on the worker thread whenever it wants more data, so Uploading is emitted
    // from that thread.
    auto* s = static_cast<UploadState*>(state);
    // The smallest of the block limit, the rest of the file and libcurl's buffer: 250 bytes go out
    // as 100, 100 and 50.
    const qint64 block = std::min<qint64>({kUploadBlock, s->length - s->sent, qint64(size * count)});
    // Answering 0 tells libcurl that the file has ended.
    if (block <= 0) return 0;
    // Fails also when the file has become shorter since its length was taken. The abort would look
    // like a cancel, so readFailed records the real cause.
    if (s->file->read(buffer, block) != block) {
        s->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    s->sent += block;
    // A shorter last block isn't reported here; FTP_PutLargeFile emits the final 100. With 250
    // bytes the signals are 40, 80 and 100.
    if (block == kUploadBlock) {
        const double percent = double(s->sent) * 100.0 / double(s->length);
        // Limits the signals to changes of the rounded value. For 1,000,000 bytes the first comes
        // at 5,000 bytes, where 0.5 rounds to 1; the signal carries the unrounded 0.5.
        if (qRound(percent) != s->lastPercent) {
            s->lastPercent = qRound(percent);
            emit s->owner->Uploading(percent);
        }
    }
    return size_t(block);
}

int WinInet::FTP_PutLargeFile(int connection, const QString& localFile, const QString& remoteFile) {
    FtpConnection* c = connectionFor(connection);
    if (!c) return finish(kNoSuchHandle, QStringLiteral("no connection"));
    // Checked before sending because removing a failed upload puts this name unencoded into a DELE
    // command.
    if (HasControlBreak(remoteFile)) return finish(CURLE_URL_MALFORMAT, QStringLiteral("bad name"));
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) return finish(CURLE_READ_ERROR, file.errorString());
    cancel_ = false;
    // The length is fixed here; bytes added to the file later aren't sent.
    UploadState state{this, &file, file.size()};
    prepareFtp(*c);
    CURL* h = c->curl.get();
    c->curl.setUrl(c->location.fileUrl(remoteFile));
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(state.length));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &WinInet::ReadUploadBlock);
    curl_easy_setopt(h, CURLOPT_READDATA, &state);
    CURLcode rc = RunOnWorkerThread([&] { return c->curl.perform(); });
    // A transfer that libcurl calls successful still counts as failed unless every byte was handed
    // over.
    if (rc == CURLE_OK && state.sent != state.length) rc = CURLE_SEND_ERROR;
    if (rc != CURLE_OK) {
        const int code = state.readFailed ? int(CURLE_READ_ERROR) : int(rc);
        // Taken before the removal, which runs another transfer on the same handle.
        const QString text = c->curl.errorText(rc);
        // With these two codes the server refused the folder or the upload itself, so a file
        // already there under that name must stay.
        if (rc != CURLE_REMOTE_ACCESS_DENIED && rc != CURLE_UPLOAD_FAILED)
            removePartialUpload(*c, remoteFile);
        return finish(code, text);
    }
    if (state.length > 0) emit Uploading(100.0);
    return finish(0, {});
}

// The result of the deletion is ignored: the caller reports why the upload failed. Without
// clearing the flag, a cancel would stop the deletion as well.
void WinInet::removePartialUpload(FtpConnection& c, const QString& remoteFile) {
    cancel_ = false;  // also after a cancelled upload the partial file goes
    deleteRemote(c, remoteFile);
}

int WinInet::FTP_GetFile(int connection, const QString& remoteFileName,
                         const QString& localFileName, int fileType) {
    FtpConnection* c = connectionFor(connection);
    if (!c) return finish(kNoSuchHandle, QStringLiteral("no connection"));
    if (HasControlBreak(remoteFileName))
        return finish(CURLE_URL_MALFORMAT, QStringLiteral("bad name"));
    QSaveFile file(localFileName);
    if (!file.open(QIODevice::WriteOnly)) return finish(CURLE_WRITE_ERROR, file.errorString());
    cancel_ = false;
    SaveTarget target{&file};
    prepareFtp(*c);
    CURL* h = c->curl.get();
    c->curl.setUrl(c->location.fileUrl(remoteFileName));
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, fileType == 1 ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToSaveFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
    CURLcode rc = RunOnWorkerThread([&] { return c->curl.perform(); });
    curl_off_t announced = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // Text transfers are left out because converting line ends can change the number of bytes.
    if (rc == CURLE_OK && fileType != 1 && announced >= 0 && announced != target.received)
        rc = CURLE_PARTIAL_FILE;
    if (rc != CURLE_OK) {
        file.cancelWriting();
        return finish(int(rc), c->curl.errorText(rc));
    }
    if (!file.commit()) return finish(CURLE_WRITE_ERROR, file.errorString());
    return finish(0, {});
}

int WinInet::FTP_DeleteFile(int connection, const QString& remoteFileName) {
    FtpConnection* c = connectionFor(connection);
    if (!c) return finish(kNoSuchHandle, QStringLiteral("no connection"));
    // The name goes into the command as it is, so a line break would end the command early, and a
    // blank name would leave DELE without a file.
    if (HasControlBreak(remoteFileName) || remoteFileName.trimmed().isEmpty())
        return finish(CURLE_URL_MALFORMAT, QStringLiteral("bad name"));
    cancel_ = false;
    const int rc = deleteRemote(*c, remoteFileName);
    return finish(rc, c->curl.errorText(CURLcode(rc)));
}

// Visits the current folder without listing it and sends DELE afterwards, so the name is taken
// relative to that folder. Shared by FTP_DeleteFile and removePartialUpload; it leaves the error
// text to them.
int WinInet::deleteRemote(FtpConnection& c, const QString& remoteFileName) {
    prepareFtp(c);
    CURL* h = c.curl.get();
    c.curl.setUrl(c.location.folderUrl());
    const QByteArray command = "DELE " + remoteFileName.toUtf8();
    curl_slist* commands = curl_slist_append(nullptr, command.constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, commands);
    const CURLcode rc = RunOnWorkerThread([&] { return c.curl.perform(); });
    // libcurl keeps the pointer and doesn't copy the list, so the option is cleared before the
    // list is freed.
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(commands);
    return int(rc);
}

int WinInet::FTP_GetFiles(int connection, const QString& fileMask,
                          std::vector<RemoteFileEntry>& fileList) {
    fileList.clear();
    FtpConnection* c = connectionFor(connection);
    if (!c) return finish(kNoSuchHandle, QStringLiteral("no connection"));
    cancel_ = false;
    // Filled apart from fileList, which stays empty on every failure.
    std::vector<RemoteFileEntry> found;
    int rc = listByMlsd(*c, fileMask, found);
    // Any failure except a cancel leads to the second method. found is still empty then, because
    // listByMlsd adds entries after a successful transfer.
    if (rc != 0 && rc != CURLE_ABORTED_BY_CALLBACK) rc = listByNames(*c, fileMask, found);
    if (rc != 0) return finish(rc, c->curl.errorText(CURLcode(rc)));
    if (found.empty()) return finish(kNoneMatches, QStringLiteral("no file matches"));
    fileList = std::move(found);
    return finish(0, {});
}

int WinInet::listByMlsd(FtpConnection& c, const QString& mask,
                        std::vector<RemoteFileEntry>& out) {
    prepareFtp(c);
    CURL* h = c.curl.get();
    QByteArray listing;
    c.curl.setUrl(c.location.folderUrl());
    // Replaces the LIST command that libcurl would send for a folder address.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendTo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &listing);
    const CURLcode rc = RunOnWorkerThread([&] { return c.curl.perform(); });
    if (rc != CURLE_OK) return int(rc);
    for (RemoteFileEntry& e : ParseMlsdListing(listing))
        if (MatchesMask(e.name, mask)) out.push_back(std::move(e));
    return 0;
}

// For servers without machine listings: the names, then each one's time;
// an entry without a time of its own is a folder and is left out.
int WinInet::listByNames(FtpConnection& c, const QString& mask,
                         std::vector<RemoteFileEntry>& out) {
    prepareFtp(c);
    CURL* h = c.curl.get();
    QByteArray names;
    c.curl.setUrl(c.location.folderUrl());
    // Asks for bare names (NLST) instead of the server's free-form listing.
    curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendTo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &names);
    CURLcode rc = RunOnWorkerThread([&] { return c.curl.perform(); });
    if (rc != CURLE_OK) return int(rc);
    for (QByteArray line : names.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QString name = QString::fromUtf8(line);
        // Testing the mask first saves a request to the server for each name that doesn't match.
        if (name.isEmpty() || !MatchesMask(name, mask)) continue;
        prepareFtp(c);
        c.curl.setUrl(c.location.fileUrl(name));
        // No body plus file time makes libcurl ask for the modification time without fetching the
        // file.
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_FILETIME, 1L);
        rc = RunOnWorkerThread([&] { return c.curl.perform(); });
        // A cancel ends the whole listing; after another failure time stays -1 and that one name
        // is left out.
        if (rc == CURLE_ABORTED_BY_CALLBACK) return int(rc);
        curl_off_t time = -1;
        if (rc == CURLE_OK) curl_easy_getinfo(h, CURLINFO_FILETIME_T, &time);
        if (time >= 0) out.push_back({name, EpochToLocal(time)});
    }
    return 0;
}

}  // namespace velmarp
