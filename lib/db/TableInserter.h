#pragma once
// Adds rows to one table through one statement text, prepared once for a run
// of many rows. Values are converted and checked against the catalogue's
// columns as an editable recordset converts them.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/Value.h"
#include "db/FieldInfo.h"

namespace velmarp::db {

class Connection;

class TableInserter {
public:
    TableInserter(Connection& connection, const QString& table, const QStringList& columns);

    // Writes one row; `values` hold the columns in the order given above.
    void insert(const std::vector<Value>& values);

private:
    Connection& connection_;
    QString sql_;
    std::vector<FieldInfo> fields_;
    std::vector<Value> converted_;
};

}  // namespace velmarp::db
