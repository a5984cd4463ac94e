#pragma once
// How a document is named on its due dates (Scadenze.Documento).

#include <QDate>
#include <QString>

namespace velmarp::documents {

// "Fattura 2024-15/A del 31/01/2024": type description, year, number, series.
QString ScheduleDocumentText(const QString& typeDescription, long long numDoc, const QString& serieDoc,
                             const QDate& dataDoc);

}  // namespace velmarp::documents
