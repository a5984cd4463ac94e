#include "FtelStylesheets.h"

#include <QDir>
#include <QFileInfo>

#include "AtomicFile.h"
#include "errors/ErrorReporter.h"
#include "net/HttpFetch.h"

namespace velmarp {

HttpDownload NetHttpDownloader::get(const QString& url) {
    HttpDownload download;
    download.ok = FetchUrl(url, download.body).ok();
    return download;
}

bool IsUsableDownload(const HttpDownload& download) { return download.ok && !download.body.isEmpty(); }

void PlaceStylesheets(const QString& folder, HttpDownloader& downloader, const QString& baseUrl) {
    for (const QString& name : {kFtelSchemaFile, kFtelStylesheetFile}) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path)) continue;
        const HttpDownload download = downloader.get(baseUrl + name);
        if (!IsUsableDownload(download)) continue;
        try {
            WriteFileAtomically(path, download.body);
        } catch (const AppError& e) {
            MngError(e, QStringLiteral("Inizializzazione fogli di stile"));
            return;
        }
    }
}

}  // namespace velmarp
