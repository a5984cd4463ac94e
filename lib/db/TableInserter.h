#pragma once
// Adds rows to one table through one statement text, prepared once for a run
// of many rows. Values are converted and checked against the catalogue's
// columns as an editable recordset converts them. Rows may also be kept and
// written many to a statement (one round trip on a server for the lot).

#include <QString>
#include <QStringList>
#include <map>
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
    // Keeps one row (checked and converted at once) for the next flush().
    void add(const std::vector<Value>& values);
    // Writes the rows kept, in the order they were added (deferred: see
    // Connection::executeDeferred).
    void flush();
    size_t pending() const { return pending_.size() / fields_.size(); }

private:
    void convert(const std::vector<Value>& values, std::vector<Value>& into);
    const QString& statementFor(size_t rows);

    Connection& connection_;
    QString head_, marks_;
    std::map<size_t, QString> statements_;  // by rows written at once
    std::vector<FieldInfo> fields_;
    std::vector<Value> converted_;
    std::vector<Value> pending_;  // the rows kept, one after another
};

}  // namespace velmarp::db
