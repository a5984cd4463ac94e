#pragma once
// The rows a report reads: one column per field the template uses, keyed by
// "table.field" in lower case, and the rows in report order.

#include <QHash>
#include <vector>

#include "core/Value.h"
#include "engine/Expression.h"

namespace velmarp::reports {

class RowSet {
public:
    RowSet() = default;
    explicit RowSet(std::vector<FieldRef> columns);

    const std::vector<FieldRef>& columns() const { return columns_; }
    // -1 when the set has no such column.
    int columnIndex(const QString& table, const QString& field) const;
    int columnIndex(const FieldRef& f) const { return columnIndex(f.table, f.field); }

    std::vector<std::vector<Value>>& rows() { return rows_; }
    const std::vector<std::vector<Value>>& rows() const { return rows_; }
    int size() const { return int(rows_.size()); }

private:
    std::vector<FieldRef> columns_;
    QHash<QString, int> index_;
    std::vector<std::vector<Value>> rows_;
};

// A range of rows [begin, end) of one group.
struct RowRange {
    int begin = 0;
    int end = 0;
};

}  // namespace velmarp::reports
