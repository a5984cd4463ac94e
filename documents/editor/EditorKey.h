#pragma once
// The command key that opens a stored document in a new editor:
// "documenti\<type>\<year>\<series>\<number>". The year may be the fiscal
// year's number or its calendar year; the editor reads both.

#include <QString>

namespace velmarp::documents {

inline QString EditorKey(const QString& type, long long year, const QString& series, long long number) {
    return QStringLiteral("documenti\\%1\\%2\\%3\\%4").arg(type).arg(year).arg(series).arg(number);
}

}  // namespace velmarp::documents
