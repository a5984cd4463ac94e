#pragma once
// One row of a forward-only reading: values are decoded only when asked for.

#include <QString>

#include "core/Value.h"
#include "db/FieldInfo.h"

namespace velmarp::db {

class RowView {
public:
    virtual ~RowView() = default;
    virtual int fieldCount() const = 0;
    virtual const FieldInfo& field(int index) const = 0;
    virtual Value value(int index) const = 0;
    virtual bool isNull(int index) const = 0;

    // Case-insensitive; -1 when the row has no such field.
    int fieldIndex(const QString& name) const;
    // Throws DbError 3265 for a field the row lacks.
    Value value(const QString& name) const;
};

}  // namespace velmarp::db
