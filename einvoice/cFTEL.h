#pragma once
// The e-invoice object: one per open company. It knows the company's
// e-invoice folders, places the schema and stylesheet beside them, and writes
// FatturaPA files from the data sets.

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "FtelDataSets.h"
#include "FtelFolders.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

class HttpDownloader;

class cFTEL {
public:
    // `downloader` (may be null: nothing is fetched) and the HTTP folder that
    // publishes the schema and stylesheet; without that folder the copies
    // shipped with the program are placed. The caller keeps the downloader.
    explicit cFTEL(HttpDownloader* downloader = nullptr, QString stylesheetBaseUrl = QString());

    // Channel codes: 0 manual, 1 API, 2 client. Files leave the system by
    // hand, so both stay manual.
    int SendVia = 0;
    int RecvVia = 0;
    // "Manuale", "API/API", "Client/API", "API/Client", "Client", or the two
    // codes as "send/receive".
    QString Mode() const;

    // The folders read at the last FoldersInit, each ending in "/" when set.
    QString FTELFolderOUT;
    QString FTELFolderTMP;
    QString FTELFolderIN;
    QString FTELFolderRIC;
    // The work folders read before FTELFolderTMP since the object was made (the company opened).
    QStringList EarlierWorkFolders;

    // Takes the folders from the company parameters (relative ones under
    // `baseFolder`), creates the missing ones, places the schema and
    // stylesheet in the work and incoming folders and in the object's own
    // temporary folder. Returns 0, or the error number of the last folder
    // that could not be created (each one was reported).
    int FoldersInit(const FtelFolderParams& params, const QString& baseFolder);
    // The same with the parameters stored in the company's AziendaCFG.
    int FoldersInit(db::Connection& company, const QString& baseFolder);
    // Makes sure the schema and the stylesheet are in `path`; always 0.
    int InitStyleSheets(const QString& path);
    // The temporary folder that received the schema and stylesheet: made
    // at the first FoldersInit inside the system's temporary folder, open to
    // the user running the program only (another user cannot place a file of
    // the same name first), removed with the object. Empty before, or when
    // none could be made.
    QString TempFolder() const;

    // Writes the FatturaPA file of the data sets to `filename`, replacing
    // it only once complete. `fileVersion` is the schema version ("1.2").
    // Returns FtelWritten; FtelNotWritten when the version is empty (nothing
    // is shown) or the data were refused (the reason was shown); otherwise the
    // number of the error that stopped it, after the error reporter showed it.
    int FileSave(const FtelDataSets& sets, const QString& filename, const QString& fileVersion,
                 const QStringList& attachments = QStringList()) const;

private:
    HttpDownloader* downloader_;
    QString stylesheetBaseUrl_;
    std::unique_ptr<QTemporaryDir> tempFolder_;
};

}  // namespace velmarp
