/*
 * Finds the layout files a document type can use by matching the names in the given folders
 * against a pattern chosen from its category, and finds the sample file that goes with a layout.
 * Samples and layouts share one name apart from the "sample_" prefix, which LayoutChoices strips
 * and LayoutSample puts back.
 */
#include "prints/LayoutChoices.h"

#include <QDir>
#include <QRegularExpression>

#include "lookup/ReportFileLookup.h"

namespace velmarp::reports {

namespace {
const QString kSample = QStringLiteral("sample_");
}

QString LayoutPattern(const QString& category) {
    const QString c = category.trimmed().toUpper();
    if (c == QLatin1String("PF")) return QStringLiteral("*doc.prof*.rpt");
    if (c == QLatin1String("FA")) return QStringLiteral("*doc.fat*.rpt");
    if (c == QLatin1String("NC")) return QStringLiteral("*doc.nota*.rpt");
    return QStringLiteral("*doc.*.rpt");
}

QStringList LayoutChoices(const QString& category, const QStringList& folders) {
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(LayoutPattern(category)),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList choices;
    for (const QString& folder : folders) {
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        for (QString name : names) {
            if (!pattern.match(name).hasMatch()) continue;
            // The prefix goes before the duplicate test, so "sample_doc.fat1.rpt" and
            // "Doc.Fat1.rpt" make one entry, spelled as first met.
            if (name.startsWith(kSample, Qt::CaseInsensitive)) name = name.mid(kSample.size());
            if (!choices.contains(name, Qt::CaseInsensitive)) choices << name;
        }
    }
    return choices;
}

QString LayoutSample(const QString& layout, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString found = FindFileNoCase(folder, kSample + layout);
        if (!found.isEmpty()) return found;
    }
    return {};
}

}  // namespace velmarp::reports
