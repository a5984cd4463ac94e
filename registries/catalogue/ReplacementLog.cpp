/*
 * Names and writes the text logs of code replacements, and turns a document row into the line that
 * describes it.
 */
#include "catalogue/ReplacementLog.h"

#include <QDir>

#include "core/Clock.h"
#include "core/Value.h"
#include "db/RowView.h"
#include "files/TextFiles.h"

namespace velmarp::registries {

QString ReplacementLogPath(const QString& folder, const QString& prefix) {
    return QDir(folder).filePath(prefix + QLatin1Char('.') + Now().toString(QStringLiteral("yyMMdd_HHmm")) +
                                      QStringLiteral(".log"));
}

QString WriteReplacementLog(const QString& folder, const QString& prefix, const QStringList& lines) {
    QDir().mkpath(folder);
    // The path is fixed once, so a run that crosses into the next minute stays in one file. With
    // no lines nothing is appended, yet the path is still returned.
    const QString path = ReplacementLogPath(folder, prefix);
    for (const QString& line : lines) AppendTextFile(path, line);
    return path;
}

QString LogStars() { return QString(100, QLatin1Char('*')); }
QString LogDashes() { return QString(100, QLatin1Char('-')); }

QString DocumentLogLine(const QString& lead, const LoggedDocument& d) {
    // Series and number are joined without a space: type FT, series A, number 12 gives "FT A12 del
    // 05/03/2024".
    return lead + d.type + QLatin1Char(' ') + d.series + QString::number(d.number) + QStringLiteral(" del ") +
           d.date.date().toString(QStringLiteral("dd/MM/yyyy"));
}

LoggedDocument ReadLoggedDocument(const db::RowView& r) {
    // Read by position, so the order must match kLoggedDocumentColumns.
    return {int(r.value(0).toInt()), r.value(1).toInt(), r.value(2).toText(), r.value(3).toText(), r.value(4).toInt(),
            r.value(5).toDateTime()};
}

}  // namespace velmarp::registries
