/*
 * Reads a company's two paths from TabDitte and, given a program folder, replaces those that no
 * longer lead anywhere with the default places, storing each correction at once. It also derives
 * the reports folder to propose for a new company, by working on the path text alone.
 */
#include "companies/CompanyPaths.h"

#include <QDir>
#include <QFileInfo>

#include "db/Connection.h"
#include "files/FileSystem.h"
#include "session/DatabaseLocation.h"

namespace velmarp {

bool GetAziendaPaths(db::Connection& base, const QString& companyCode, CompanyPaths& out,
                     const QString& programFolder) {
    out = CompanyPaths{};
    db::Recordset rs = base.query(QStringLiteral("SELECT PercorsoMDB, ReportsPath FROM TabDitte WHERE Codice_Ditta = ?"),
                                  {Value(companyCode)});
    if (rs.isEmpty()) return false;
    out.archive = rs.text(QStringLiteral("PercorsoMDB"));
    out.reports = rs.text(QStringLiteral("ReportsPath"));
    // Without a program folder the stored paths are returned unchecked and nothing is written.
    if (programFolder.isEmpty()) return true;

    const QDir program(programFolder);
    // A server location has no file to look for, so it is left as stored.
    if (!out.archive.isEmpty() && !IsServerLocation(out.archive) && !QFileInfo(out.archive).isFile()) {
        const QString moved = program.filePath(QStringLiteral("Archivi/") + QDir::fromNativeSeparators(out.archive));
        if (QFileInfo(moved).isFile()) {
            out.archive = moved;
            // Written only once the file has been found, so a failed search leaves the stored path
            // alone.
            base.execute(QStringLiteral("UPDATE TabDitte SET PercorsoMDB = ? WHERE Codice_Ditta = ?"),
                         {Value(moved), Value(companyCode)});
        }
    }
    if (!FolderExists(out.reports)) {
        const QString fallback = program.filePath(QStringLiteral("Reports"));
        if (FolderExists(fallback)) {
            out.reports = fallback + QLatin1Char('/');
            base.execute(QStringLiteral("UPDATE TabDitte SET ReportsPath = ? WHERE Codice_Ditta = ?"),
                         {Value(out.reports), Value(companyCode)});
        }
    }
    return true;
}

QString NewCompanyReportsFolder(const QString& sourceReports, const QString& sourceCode, const QString& newCode) {
    const QString code = newCode.trimmed();
    QString folder = sourceReports.trimmed();
    while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    if (code.isEmpty() || folder.isEmpty()) return QString();
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    // Only a last segment equal to the source's code is replaced, whatever its case: for source
    // DEMO and new code NUOVA, "Reports/demo/" gives "Reports/NUOVA/", while "Reports/Comuni/"
    // gives "Reports/Comuni/NUOVA/".
    if (!sourceCode.isEmpty() && folder.mid(slash + 1).compare(sourceCode, Qt::CaseInsensitive) == 0)
        folder.truncate(slash);
    return folder + QLatin1Char('/') + code + QLatin1Char('/');
}

}  // namespace velmarp
