#pragma once
// The FatturaPA schema and display stylesheet placed beside the e-invoice
// files, so that a browser opening a file shows it formatted. Writing a file
// never needs them. A missing one is written from the copy shipped with the
// program or, when an office publishes its own, fetched over HTTP from the
// configured folder address (only a complete, successful transfer is saved).

#include <QByteArray>
#include <QString>

namespace velmarp {

// The names the files take in an e-invoice folder (the files name them so).
inline const QString kFtelSchemaFile = QStringLiteral("fatturapa_v1.2.xsd");
inline const QString kFtelStylesheetFile = QStringLiteral("fatturapa_v1.2.xsl");

// The outcome of one HTTP GET.
struct HttpDownload {
    // The page arrived whole with a success status.
    bool ok = false;
    QByteArray body;
};

// Fetches an address.
class HttpDownloader {
public:
    virtual ~HttpDownloader() = default;
    virtual HttpDownload get(const QString& url) = 0;
};

// The program's HTTP client (which answers only whole pages of a 2xx status).
class NetHttpDownloader : public HttpDownloader {
public:
    HttpDownload get(const QString& url) override;
};

// Whether a download may become a file: whole, successful and not empty.
bool IsUsableDownload(const HttpDownload& download);

// Places the two files in `folder` when missing, fetching each from
// `baseUrl` + its name; a fetch that fails leaves that file missing, to be
// tried again next time. A file that cannot be saved is reported under the
// title "Inizializzazione fogli di stile" and ends the folder's turn.
void PlaceStylesheets(const QString& folder, HttpDownloader& downloader, const QString& baseUrl);

// Places the shipped schema and stylesheet in `folder` when missing, under
// the same names; a file already there is kept. A file that cannot be saved
// is reported as above.
void PlaceShippedStylesheets(const QString& folder);

}  // namespace velmarp
