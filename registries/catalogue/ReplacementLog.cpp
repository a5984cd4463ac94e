#include "catalogue/ReplacementLog.h"

#include <QDir>

#include "core/Clock.h"
#include "files/TextFiles.h"

namespace velmarp::registries {

QString ReplacementLogPath(const QString& folder, const QString& prefix) {
    return QDir(folder).filePath(prefix + QLatin1Char('.') + Now().toString(QStringLiteral("yyMMdd_HHmm")) +
                                      QStringLiteral(".log"));
}

QString WriteReplacementLog(const QString& folder, const QString& prefix, const QStringList& lines) {
    QDir().mkpath(folder);
    const QString path = ReplacementLogPath(folder, prefix);
    for (const QString& line : lines) AppendTextFile(path, line);
    return path;
}

QString LogStars() { return QString(100, QLatin1Char('*')); }
QString LogDashes() { return QString(100, QLatin1Char('-')); }

QString DocumentLogLine(const QString& lead, const QString& type, const QString& series, long long number,
                        const QDateTime& date) {
    return lead + type + QLatin1Char(' ') + series + QString::number(number) + QStringLiteral(" del ") +
           date.date().toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace velmarp::registries
