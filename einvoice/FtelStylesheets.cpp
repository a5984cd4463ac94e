/*
 * Puts the schema and the stylesheet into a folder. PlaceFiles decides which are missing, saves
 * them and handles a failed save; the two public functions differ only in the source of bytes they
 * pass to it, HTTP or the shipped copies.
 */
#include "FtelStylesheets.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <optional>

#include "AtomicFile.h"
#include "FtelErrors.h"
#include "ShippedFatturaFiles.h"
#include "errors/ErrorReporter.h"
#include "net/HttpFetch.h"

namespace velmarp {

HttpDownload NetHttpDownloader::get(const QString& url) {
    HttpDownload download;
    download.ok = FetchUrl(url, download.body).ok();
    return download;
}

bool IsUsableDownload(const HttpDownload& download) { return download.ok && !download.body.isEmpty(); }

namespace {

// Places each missing file with the bytes `source` gives for its name
// (nothing: left missing); a file already there is kept.
void PlaceFiles(const QString& folder, const std::function<std::optional<QByteArray>(const QString&)>& source) {
    for (const QString& name : {kFtelSchemaFile, kFtelStylesheetFile}) {
        const QString path = QDir(folder).filePath(name);
        // Tested before the source is asked, so a file already there costs no download.
        if (QFileInfo::exists(path)) continue;
        const std::optional<QByteArray> bytes = source(name);
        if (!bytes) continue;
        try {
            WriteFileAtomically(path, *bytes, ExistingTarget::Keep);
        } catch (const AppError& e) {
            // The file appeared after the test above; it stays, and the next name still gets its
            // turn.
            if (e.number() == ErrFileAlreadyExists) continue;
            MngError(e, QStringLiteral("Inizializzazione fogli di stile"));
            return;
        }
    }
}

}  // namespace

void PlaceStylesheets(const QString& folder, HttpDownloader& downloader, const QString& baseUrl) {
    PlaceFiles(folder, [&](const QString& name) -> std::optional<QByteArray> {
        // Joined as they are, so baseUrl must bring its own final slash.
        const HttpDownload download = downloader.get(baseUrl + name);
        if (!IsUsableDownload(download)) return std::nullopt;
        return download.body;
    });
}

void PlaceShippedStylesheets(const QString& folder) {
    PlaceFiles(folder, [](const QString& name) -> std::optional<QByteArray> {
        // Any name but the schema's gets the stylesheet, so a further file would need its own case
        // here.
        return name == kFtelSchemaFile ? ShippedSchemaBytes() : ShippedStylesheetBytes();
    });
}

}  // namespace velmarp
