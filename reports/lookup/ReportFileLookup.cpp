/*
 * Finds the template file for a report name by trying a list of candidate names in order.
 * LocateReportFile builds the list and asks FindFileNoCase for each name; FindReportFile falls
 * back to the built-in resource folder, under the plain name only, and warns if that fails too.
 */
#include "lookup/ReportFileLookup.h"

#include <QDir>
#include <QFileInfo>

#include "core/Prompt.h"

namespace velmarp::reports {

QString ShippedTemplatesFolder() { return QStringLiteral(":/templates"); }

bool IsShippedTemplate(const QString& path) {
    // The added slash keeps a folder that merely starts with the same letters, such as
    // ":/templates2", from matching.
    return path.startsWith(ShippedTemplatesFolder() + QLatin1Char('/'));
}

QString FindFileNoCase(const QString& folder, const QString& name) {
    // A name with a separator could lead out of the folder, so it finds nothing.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return QString();
    const QDir dir(folder);
    const QFileInfo exact(dir.filePath(name));
    if (exact.isFile() && exact.isReadable()) return exact.filePath();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return QString();
}

QString LocateReportFile(const QString& folder, const QString& reportName, const QString& customCode) {
    const QString code = customCode.trimmed();
    const int dot = reportName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? reportName : reportName.left(dot);
    const QString ext = dot < 0 ? QString() : reportName.mid(dot + 1);
    const QString prefix = QLatin1Char('_') + code;

    // For code "AB" and "x.rpt" the order is "_ABx.rpt", "_ABx#H.rpt", "_ABx#V.rpt", "x.rpt";
    // without a code, "_x#H.rpt" and "_x#V.rpt" still come before "x.rpt".
    QStringList candidates;
    if (!code.isEmpty()) candidates << prefix + reportName;
    candidates << prefix + base + QStringLiteral("#H.") + ext
               << prefix + base + QStringLiteral("#V.") + ext
               << reportName;
    for (const QString& c : candidates) {
        const QString found = FindFileNoCase(folder, c);
        if (!found.isEmpty()) return found;
    }
    return QString();
}

QString FindReportFile(const QString& reportsFolder, const QString& customCode, const QString& reportName,
                       bool quiet) {
    QString found = LocateReportFile(reportsFolder, reportName, customCode);
    if (found.isEmpty()) found = FindFileNoCase(ShippedTemplatesFolder(), reportName);
    if (found.isEmpty() && !quiet)
        ShowMessage(QStringLiteral("Report di stampa non trovato! [%1]").arg(reportName), QString(), PromptIcon::Warning);
    return found;
}

}  // namespace velmarp::reports
