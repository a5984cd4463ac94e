/*
 * Indexes the columns by key once, so that finding one by table and field ignores case and needs
 * no scan.
 */
#include "engine/RowSet.h"

namespace velmarp::reports {

RowSet::RowSet(std::vector<FieldRef> columns) : columns_(std::move(columns)) {
    for (int i = 0; i < int(columns_.size()); ++i) index_.insert(columns_[i].key(), i);
}

int RowSet::columnIndex(const QString& table, const QString& field) const {
    return index_.value((table + QLatin1Char('.') + field).toLower(), -1);
}

}  // namespace velmarp::reports
