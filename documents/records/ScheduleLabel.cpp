/*
 * Builds the label from its parts; the year is that of the document's date, and an empty series
 * drops the slash too: "Fattura 2024-15 del 31/01/2024".
 */
#include "records/ScheduleLabel.h"

namespace velmarp::documents {

QString ScheduleDocumentText(const QString& typeDescription, long long numDoc, const QString& serieDoc,
                             const QDate& dataDoc) {
    QString text = typeDescription + QLatin1Char(' ') + QString::number(dataDoc.year()) + QLatin1Char('-') +
                   QString::number(numDoc);
    if (!serieDoc.isEmpty()) text += QLatin1Char('/') + serieDoc;
    return text + QStringLiteral(" del ") + dataDoc.toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace velmarp::documents
