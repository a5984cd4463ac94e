#pragma once
// The period condition of the register's selections: a date column from the
// first day to the last, both included whatever the time; an invalid day
// leaves that end open.

#include <QDate>
#include <QString>
#include <vector>

#include "core/Value.h"

namespace velmarp::services {

inline void AppendPeriod(QString& sql, std::vector<Value>& params, const QString& column, const QDate& first,
                         const QDate& last) {
    if (first.isValid()) {
        sql += QStringLiteral(" AND %1 >= ?").arg(column);
        params.emplace_back(first);
    }
    if (last.isValid()) {
        sql += QStringLiteral(" AND %1 < ?").arg(column);
        params.emplace_back(last.addDays(1));
    }
}

}  // namespace velmarp::services
