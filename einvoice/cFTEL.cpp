/*
 * Keeps the e-invoice folders of a company ready and passes its data sets to the shared invoice
 * writer. FoldersInit takes over the folder paths, creates what is missing and has InitStyleSheets
 * fill the work, incoming and temporary folders. FileSave uses none of these folders: it writes to
 * the path it is given.
 */
#include "cFTEL.h"

#include <QDir>

#include "CompanyEinvoiceData.h"
#include "FtelErrors.h"
#include "FtelStylesheets.h"
#include "WriteFattura.h"
#include "core/Prompt.h"
#include "errors/ErrorReporter.h"
#include "files/TemporaryFolder.h"

namespace velmarp {

cFTEL::cFTEL(HttpDownloader* downloader, QString stylesheetBaseUrl)
    : downloader_(downloader), stylesheetBaseUrl_(std::move(stylesheetBaseUrl)) {}

QString cFTEL::Mode() const {
    if (SendVia == 0 && RecvVia == 0) return QStringLiteral("Manuale");
    if (SendVia == 1 && RecvVia == 1) return QStringLiteral("API/API");
    if (SendVia == 2 && RecvVia == 1) return QStringLiteral("Client/API");
    if (SendVia == 1 && RecvVia == 2) return QStringLiteral("API/Client");
    if (SendVia == 2 && RecvVia == 2) return QStringLiteral("Client");
    // Pairs without a name of their own show their codes, so sending 0 with receiving 1 gives
    // "0/1".
    return QString::number(SendVia) + QLatin1Char('/') + QString::number(RecvVia);
}

int cFTEL::FoldersInit(const FtelFolderParams& params, const QString& baseFolder) {
    const FtelFolders folders = FtelFolderLayout(params, baseFolder);
    FTELFolderOUT = folders.FTELFolderOUT;
    // This has to run before FTELFolderTMP is overwritten below, or the previous work folder is
    // lost. An empty, unchanged or already listed path is not added.
    if (!FTELFolderTMP.isEmpty() && FTELFolderTMP != folders.FTELFolderTMP && !EarlierWorkFolders.contains(FTELFolderTMP))
        EarlierWorkFolders << FTELFolderTMP;
    FTELFolderTMP = folders.FTELFolderTMP;
    FTELFolderIN = folders.FTELFolderIN;
    FTELFolderRIC = folders.FTELFolderRIC;

    struct Entry {
        const QString& folder;
        bool stylesheets;
    };
    int result = 0;
    for (const Entry& e : {Entry{FTELFolderOUT, false}, Entry{FTELFolderTMP, true}, Entry{FTELFolderIN, true},
                           Entry{FTELFolderRIC, false}}) {
        // A folder that is not set is skipped and does not count as an error.
        if (e.folder.isEmpty()) continue;
        if (!QDir(e.folder).exists() && !QDir().mkpath(e.folder)) {
            ShowMessage(QStringLiteral("Impossibile creare la cartella ") + e.folder,
                        QStringLiteral("Inizializzazione cartelle fattura elettronica"), PromptIcon::Warning);
            // The loop goes on after a failure, so one bad path does not keep the other folders
            // from being prepared.
            result = int(ErrFileAccess);
            continue;
        }
        if (e.stylesheets) InitStyleSheets(e.folder);
    }
    // The temporary folder is kept across calls, so its path stays the same when the folders are
    // read again. After a failure the pointer is still null and the next FoldersInit tries again;
    // the failure is reported but does not change the result.
    if (!tempFolder_) {
        try {
            tempFolder_ = PrivateTemporaryFolder();
        } catch (const AppError& e) {
            MngError(e, QStringLiteral("Inizializzazione fogli di stile"));
        }
    }
    if (tempFolder_) InitStyleSheets(tempFolder_->path());
    return result;
}

QString cFTEL::TempFolder() const { return tempFolder_ ? tempFolder_->path() + QLatin1Char('/') : QString(); }

int cFTEL::FoldersInit(db::Connection& company, const QString& baseFolder) {
    return FoldersInit(ReadFtelFolderParams(company), baseFolder);
}

int cFTEL::InitStyleSheets(const QString& path) {
    // Without a base address the shipped copies are placed even if there is a downloader. With an
    // address but no downloader nothing is placed.
    if (stylesheetBaseUrl_.isEmpty()) PlaceShippedStylesheets(path);
    else if (downloader_) PlaceStylesheets(path, *downloader_, stylesheetBaseUrl_);
    return 0;
}

int cFTEL::FileSave(const FtelDataSets& sets, const QString& filename, const QString& fileVersion,
                    const QStringList& attachments) const {
    if (fileVersion.isEmpty()) return FtelNotWritten;
    FatturaLayout layout;
    layout.fileVersion = fileVersion;
    layout.attachments = attachments;
    return WriteFattura(SourceOf(sets), layout, filename, QStringLiteral("Creazione file XML  [cFTEL.FileSave]"));
}

}  // namespace velmarp
