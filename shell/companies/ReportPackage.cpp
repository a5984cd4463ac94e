/*
 * Installs a zip package of reports found in the reports folder. InstallReports finds the package
 * and asks the user, then unpack checks the entries, extracts them to a staging folder and moves
 * them into place. The helpers report a bad entry or a failed read or write by throwing
 * PackageError, which InstallReports turns into a message and the Failed result. The package is
 * deleted only after unpack has returned normally.
 */
#include "companies/ReportPackage.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "core/Prompt.h"
#include "files/FileSystem.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Installazione dei reports");

struct ZipCloser {
    // Discarding closes the archive without writing anything back, which is all that reading
    // needs.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Keeps the reason as a QString, so the message shows it without converting it back from what().
class PackageError : public std::runtime_error {
public:
    explicit PackageError(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// What libzip's code means, in the words the office reads.
QString zipReason(int code) {
    // Groups the codes by what the user can tell apart: not a zip, damaged, unreadable or using an
    // unsupported method. Any other code is shown by its number.
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("il file non è un archivio zip");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
        return QStringLiteral("l'archivio zip è danneggiato");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_NOENT:
    case ZIP_ER_SEEK:
        return QStringLiteral("il file non si può leggere");
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("l'archivio usa una compressione o una cifratura non ammessa");
    case ZIP_ER_MEMORY:
        return QStringLiteral("memoria insufficiente");
    default:
        return QStringLiteral("errore %1 nella lettura dell'archivio zip").arg(code);
    }
}

bool isSymlink(zip_t* z, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0) return false;
    // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 shifted by 16
    // gives 0xA1FF, a symbolic link with full permissions. For other systems these bits are not
    // read as a mode.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// The entry's place inside the folder; throws for one that would leave it.
QString entryTarget(const QDir& folder, const QString& name) {
    // Backslashes become slashes first, so that both spellings meet the same checks: "..\x" is
    // refused just as "../x" is.
    const QString normalised = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The second test catches drive letters, as in "C:/x", where the character at index 1 is a
    // colon.
    const bool absolute = normalised.startsWith(QLatin1Char('/')) ||
                          (normalised.size() > 1 && normalised[1] == QLatin1Char(':'));
    if (normalised.isEmpty() || absolute || normalised.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        throw PackageError(QStringLiteral("voce non ammessa \"%1\"").arg(name));
    const QString target = QDir::cleanPath(folder.absoluteFilePath(normalised));
    // Checks the resolved path as well. The trailing slash matters: for the folder "/a/reports" it
    // rejects "/a/reports2/x", and also the folder itself, which an entry named "./" would give.
    if (!target.startsWith(folder.absolutePath() + QLatin1Char('/')))
        throw PackageError(QStringLiteral("voce non ammessa \"%1\"").arg(name));
    return target;
}

void writeEntry(zip_t* z, zip_uint64_t index, const QString& to) {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> in(zip_fopen_index(z, index, 0), zip_fclose);
    if (!in) throw PackageError(zipReason(zip_error_code_zip(zip_get_error(z))));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly)) throw PackageError(QStringLiteral("impossibile scrivere il file %1").arg(to));
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
        // A negative count is a read or decompression error, while zero is the normal end of the
        // entry.
        if (n < 0) throw PackageError(zipReason(zip_error_code_zip(zip_file_get_error(in.get()))));
        if (n == 0) break;
        if (out.write(buffer, n) != n) throw PackageError(QStringLiteral("impossibile scrivere il file %1").arg(to));
    }
    // QFile buffers its writes, so a full disk may show only when the rest is flushed.
    if (!out.flush()) throw PackageError(QStringLiteral("impossibile scrivere il file %1").arg(to));
}

// Every file is read whole into a staging folder inside the reports folder
// first; only when the whole package has been read and checked do the files
// take their places, so a damaged package changes no report.
void unpack(const QString& package, const QDir& folder) {
    int error = 0;
    ZipPtr z(zip_open(QFile::encodeName(package).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!z) throw PackageError(zipReason(error));
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    std::vector<std::pair<zip_uint64_t, QString>> files;
    QStringList folders;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // An entry without a readable name becomes an empty string, which entryTarget refuses.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const QString target = entryTarget(folder, name);
        if (isSymlink(z.get(), zip_uint64_t(i))) throw PackageError(QStringLiteral("collegamento non ammesso \"%1\"").arg(name));
        // Zip marks a folder by a trailing slash; entryTarget has already removed it from the
        // target, so the test uses the original name.
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
            folders << target;
        else
            files.emplace_back(zip_uint64_t(i), target);
    }
    // Being inside the reports folder, the staging folder is normally on the same volume as the
    // targets. Its destructor removes it, also when an exception leaves this function.
    QTemporaryDir staging(folder.filePath(QStringLiteral(".installazione-XXXXXX")));
    if (!staging.isValid())
        throw PackageError(QStringLiteral("impossibile scrivere nella cartella %1").arg(folder.absolutePath()));
    // Staged files are named by entry index, such as "7", so they need no subfolders and two
    // entries with the same name cannot overwrite each other here.
    for (const auto& [index, target] : files) writeEntry(z.get(), index, staging.filePath(QString::number(index)));
    for (const QString& f : folders) QDir().mkpath(f);
    for (const auto& [index, target] : files) {
        // A package may hold "sub/a" without an entry for "sub/", so the parent folder is created
        // for each file.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!ReplaceFileAtomically(staging.filePath(QString::number(index)), target))
            throw PackageError(QStringLiteral("impossibile sostituire il file %1").arg(target));
    }
}

}  // namespace

ReportPackageResult InstallReports(const QString& reportsFolder) {
    if (!FolderExists(reportsFolder)) return ReportPackageResult::Absent;
    const QString package = FindFileCaseInsensitive(reportsFolder, kReportPackageName);
    if (package.isEmpty()) return ReportPackageResult::Absent;
    if (!AskYesNo(QStringLiteral("Nella cartella dei reports è presente un pacchetto di aggiornamento dei reports "
                                 "(%1). Installarlo ora?")
                      .arg(package),
                  kTitle))
        return ReportPackageResult::Declined;
    try {
        // The canonical path has links resolved, so the checks and the staging work on the real
        // folder. The archive is closed again when unpack returns, before the package is removed
        // below.
        unpack(package, QDir(QFileInfo(reportsFolder).canonicalFilePath()));
    } catch (const PackageError& e) {
        ShowMessage(QStringLiteral("Errore durante l'installazione dei reports (File %1): %2").arg(package, e.reason()),
                    kTitle, PromptIcon::Error);
        return ReportPackageResult::Failed;
    }
    // A package that cannot be deleted gives only a warning, since the reports are already in
    // place; the result is still Installed.
    if (!QFile::remove(package))
        ShowMessage(QStringLiteral("I reports sono stati installati, ma non è stato possibile eliminare il pacchetto %1.")
                        .arg(package),
                    kTitle, PromptIcon::Warning);
    return ReportPackageResult::Installed;
}

}  // namespace velmarp
