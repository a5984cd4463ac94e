/*
 * Sends one finished message over SMTP with libcurl and turns the outcome into a mail error number
 * and an Italian text for the user. ServerFor() gathers the connection data of an account.
 * SendSmtpBlocking() sets up a new handle for each call, lets ReadMessage() feed the message to
 * libcurl while perform() runs, and passes a failing code to Failure(). Nothing is kept from one
 * call to the next.
 */
#include "mail/SmtpSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "mail/MailErrors.h"
#include "net/CurlEasy.h"

namespace velmarp {

namespace {

struct MessageReader {
    const QByteArray* data;
    qsizetype offset = 0;
};

// libcurl calls this for the next stretch of the message, and a return of 0 means the end. A
// 40000-byte message read through a 16384-byte buffer goes out as 16384, 16384 and 7232 bytes.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* userdata) {
    auto* r = static_cast<MessageReader*>(userdata);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), r->data->size() - r->offset);
    memcpy(buffer, r->data->constData() + r->offset, size_t(n));
    r->offset += n;
    return size_t(n);
}

// What went wrong in words, libcurl's own text after them.
MailSendResult Failure(CURLcode code, const QString& detail, const SmtpServer& server) {
    const QString technical = QStringLiteral("\nDettaglio tecnico: ") + detail;
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return {ErrMailCancelled, QStringLiteral("Invio del messaggio annullato.")};
    case CURLE_LOGIN_DENIED:
        return {ErrMailLoginFailed, QStringLiteral("Il server di posta ha rifiutato l'utente o la password.") + technical};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return {ErrMailFailure, QStringLiteral("Impossibile raggiungere il server di posta %1 (porta %2): verificare il "
                                               "nome del server, la porta e la connessione di rete.")
                                        .arg(server.host)
                                        .arg(server.port) +
                                    technical};
    default:
        return {ErrMailFailure, QStringLiteral("Invio del messaggio non riuscito.") + technical};
    }
}

// A name or address that never leaves the machine: "localhost", 127.0.0.0/8, ::1.
bool IsLoopbackHost(const QString& host) {
    QString h = host.trimmed();
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']'))) h = h.mid(1, h.size() - 2);
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QByteArray text = h.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, text.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace

SmtpServer ServerFor(const MailAccount& account, const MailSettings& settings,
                     const QString& password) {
    // Filled by position: user, password and caFile are all strings, so a changed order of
    // SmtpServer's fields would still compile and mix them up.
    return {account.server, EffectivePort(account), account.tls, account.user,
            password,       settings.caFile,        settings.timeoutSeconds};
}

MailSendResult SendSmtpBlocking(const SmtpServer& server, const QString& envelopeFrom,
                                const QStringList& recipients, const QByteArray& message,
                                const std::atomic<bool>* cancel) {
    // A password crosses the network only inside TLS; the loopback never leaves the machine.
    if (!server.user.isEmpty() && server.tls == MailTlsMode::None && !IsLoopbackHost(server.host))
        return {ErrMailFailure, kMailPasswordNotEncrypted};
    CurlEasy curl;
    TransferOptions options;
    options.caFile = server.caFile;
    options.connectTimeoutMs = long(server.timeoutSeconds) * 1000;
    options.stallSeconds = server.timeoutSeconds;
    curl.prepare(options, cancel);
    CURL* h = curl.get();

    const QByteArray scheme = server.tls == MailTlsMode::Implicit ? "smtps://" : "smtp://";
    // libcurl takes the path of an SMTP URL as the name to give in EHLO.
    curl.setUrl(scheme + server.host.toUtf8() + ':' + QByteArray::number(server.port) + "/velmarp");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With CURLUSESSL_ALL the transfer fails when the server offers no STARTTLS, instead of going
    // on unencrypted.
    if (server.tls == MailTlsMode::StartTls) curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!server.user.isEmpty()) curl.setCredentials(server.user, server.password);

    const QByteArray from = '<' + envelopeFrom.toUtf8() + '>';
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    QList<QByteArray> rcpt;
    curl_slist* list = nullptr;
    for (const QString& r : recipients) {
        rcpt << '<' + r.toUtf8() + '>';
        list = curl_slist_append(list, rcpt.last().constData());
    }
    // libcurl keeps this pointer and does not copy the list, so the list is freed only after
    // perform().
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, list);
    MessageReader reader{&message};
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &reader);
    // Without upload mode libcurl would ask the server to verify the recipient instead of sending
    // the mail.
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));

    const CURLcode rc = curl.perform();
    curl_slist_free_all(list);
    if (rc != CURLE_OK) return Failure(rc, curl.errorText(rc), server);
    return {};
}

}  // namespace velmarp
