#pragma once
// Names of tables, columns, indexes and views compare without regard to case
// on both engines.

#include <QString>
#include <QStringList>

namespace velmarp::db {

inline bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

inline bool SameNames(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (!SameName(a[i], b[i])) return false;
    return true;
}

}  // namespace velmarp::db
